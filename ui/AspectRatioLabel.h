#pragma once

#include <string>

namespace pixora {

class DeviceCulture;
struct ScreenSize;

// Names the shape of a screen ("9:16", "16:9", ...) for problem reports and
// analytics events. The width / height ratio, written with two decimals in
// the device's number format, is looked up by its first four characters in a
// table of common shapes; any other shape gets an empty name.
class AspectRatioLabel {
public:
    static std::string For(ScreenSize screen, const DeviceCulture& culture);
};

} // namespace pixora
