#pragma once

namespace pixora {

// Where haptic pulses go: nowhere by default, a rumble device in the window
// build. A pulse on a machine without such a device does nothing.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    // A rumble of the given strength (0..1) for the given milliseconds;
    // returns whether a device took it.
    virtual bool Rumble(float strength, int milliseconds) = 0;
};

} // namespace pixora
