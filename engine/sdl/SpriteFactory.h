#pragma once

#include "engine/sdl/SpriteCanvas.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// One sprite the project draws itself. Sprites are drawn at twice the logical
// resolution so they stay sharp when the window scales the 540 x 960 canvas up.
struct GeneratedSprite {
    static constexpr float pixelsPerUnit = 2.0f;

    std::string name;
    SpriteCanvas canvas;
    // Nine-slice border in sprite pixels (0: the sprite stretches whole). Panels
    // and buttons keep their rounded corners at any size this way.
    int border = 0;
};

// The catalogue of generated sprites, looked up by the name an image widget
// carries. White shapes (panels, buttons, circles) take the image colour as
// tint; cells and icons carry their own colours.
class SpriteFactory {
public:
    static const std::vector<std::string>& Names();
    // Draws the named sprite; empty for a name the catalogue does not know.
    static std::optional<GeneratedSprite> Make(std::string_view name);
};

} // namespace pixora
