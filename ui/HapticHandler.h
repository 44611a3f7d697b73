#pragma once

namespace pixora {

class PrefsStore;

// The hook for a short haptic pulse: a brief rumble on a device that has
// one, only while the player's haptic setting (in the plain prefs) is on.
class HapticHandler {
public:
    static constexpr float strength = 0.5f;
    static constexpr int milliseconds = 60;

    // Returns whether a device took the pulse.
    static bool SmallHaptic(const PrefsStore& prefs);
};

} // namespace pixora
