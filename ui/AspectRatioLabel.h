#pragma once

#include <string>

namespace pixora {

class DeviceCulture;
struct ScreenSize;

// The screen-shape label ("9:16", "16:9", ...) of a screen size. The ratio
// width / height is formatted with two decimals in the device's number format
// and its first four characters are looked up as exact texts, so "1.77" means
// 16:9 while an exact 16 x 9 screen (1.78) has no label, and a culture with a
// decimal comma never matches.
class AspectRatioLabel {
public:
    static std::string For(ScreenSize screen, const DeviceCulture& culture);
};

} // namespace pixora
