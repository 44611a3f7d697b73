#pragma once

#include <string>

namespace pixora {

class DeviceCulture;
struct ScreenSize;

// Names the window's shape ("9:16", "16:9", ...) for the joystick, which
// sizes its ring by it. Returns "" while the window has no size and for a
// shape without a name below. The width/height ratio is compared as
// DeviceCulture::FormatFixed writes it, so a culture that writes "0,56"
// matches no name and gets "" too.
class ScreenShapeLabel {
public:
    static std::string For(ScreenSize screen, const DeviceCulture& culture);
};

} // namespace pixora
