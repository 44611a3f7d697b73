#pragma once

#include <string>

namespace pixora {

class DeviceCulture;
struct ScreenSize;

// Names the shape of a screen ("9:16", "16:9", ...) for reports and
// analytics. The width / height ratio is written with two decimals in the
// device's own number format, and its first four characters pick the name;
// a ratio the list does not hold gets an empty name.
class AspectRatioLabel {
public:
    static std::string For(ScreenSize screen, const DeviceCulture& culture);
};

} // namespace pixora
