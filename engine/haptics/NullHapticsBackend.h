#pragma once

#include "engine/haptics/HapticsBackend.h"

#include <vector>

namespace pixora {

// Rumbles nothing but records each pulse, so tests can see what was asked for.
class NullHapticsBackend : public HapticsBackend {
public:
    struct Pulse {
        float strength;
        int milliseconds;
    };

    bool Rumble(float strength, int milliseconds) override {
        pulses.push_back({strength, milliseconds});
        return false;
    }
    const std::vector<Pulse>& Pulses() const { return pulses; }

private:
    std::vector<Pulse> pulses;
};

} // namespace pixora
