#pragma once

#include "engine/Behaviour.h"

namespace pixora {

// The countdown to the player's next jam, on the same object as EnergyJams.
// For now only its switch: the server fetch and the countdown come with the
// jam timer itself. SetTimerState(true) marks the timer as wanted, false
// stops it.
class WebTimersManager : public Behaviour {
public:
    // The countdown runs (read by EnergyJams for its fill bar).
    bool jamTimerState = false;
    // Length of one jam period, in seconds.
    float maxJamTimer = 0.0f;
    // The last state EnergyJams asked for.
    bool requestedState = false;

    // true: fetch the timer and count down; false: stop counting.
    void SetTimerState(bool state);
};

} // namespace pixora
