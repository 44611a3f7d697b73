#pragma once

#include "engine/math/Color.h"

namespace pixora {

// The colours and type sizes every scene draws with: a dark, flat look with
// one accent colour for the main action.
struct UiTheme {
    static constexpr Color background = Color::FromRgba8(17, 20, 26);
    static constexpr Color surface = Color::FromRgba8(29, 34, 43);
    static constexpr Color surfaceRaised = Color::FromRgba8(40, 46, 58);
    static constexpr Color fieldFace = Color::FromRgba8(52, 59, 73);
    static constexpr Color scrim = Color::FromRgba8(6, 8, 12, 190);
    static constexpr Color text = Color::FromRgba8(232, 236, 242);
    static constexpr Color muted = Color::FromRgba8(142, 152, 168);
    static constexpr Color accent = Color::FromRgba8(72, 128, 246);
    static constexpr Color neutral = Color::FromRgba8(74, 82, 98);
    static constexpr Color danger = Color::FromRgba8(222, 76, 82);
    static constexpr Color success = Color::FromRgba8(46, 164, 108);
    static constexpr Color warning = Color::FromRgba8(240, 160, 48);
    static constexpr Color track = Color::FromRgba8(22, 26, 33);
    // The two coin stocks: Aur coins gold, lucky coins mint.
    static constexpr Color coinGold = Color::FromRgba8(255, 206, 72);
    static constexpr Color coinLucky = Color::FromRgba8(150, 240, 190);

    static constexpr int titleSize = 28;
    static constexpr int bodySize = 21;
    static constexpr int buttonSize = 21;
    static constexpr int smallSize = 16;
};

} // namespace pixora
