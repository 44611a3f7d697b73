#pragma once

#include <string>

namespace pixora {

class DeviceCulture;
struct ScreenSize;

// Turns the window's size into a short label such as "9:16" or "16:9"; the
// joystick sizes its ring by it. The ratio is printed in the device's own
// number format and the text is looked up, so the label is empty on devices
// that print a decimal comma, before the window has a size, and for shapes
// the table does not list.
class AspectRatioLabel {
public:
    static std::string For(ScreenSize screen, const DeviceCulture& culture);
};

} // namespace pixora
