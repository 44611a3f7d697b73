#pragma once

#include "server/game/GameSettings.h"
#include "server/game/Player.h"

#include <string>

namespace pixora::server {

// Jams come back one per cycle while a player holds fewer than the maximum
// and enough fruits; each jam that comes back costs fruits. The state is a
// start time of the running cycle, so the count at any moment follows from
// the clock alone and needs no timer.
class EnergyRules {
public:
    explicit EnergyRules(const EnergySettings& settings) : settings(settings) {}

    bool CanRegenerate(const Counters& counters) const;
    // Adds the jams of every cycle completed by `now`.
    void Settle(Player& player, double now) const;
    // After jams or fruits changed at `at`: starts a cycle if jams can come
    // back and none runs, stops it if they cannot.
    void Rearm(Player& player, double at) const;
    // "left|elapsed|cycle" in whole seconds; a stopped cycle reads as a
    // whole cycle left (no jam is on its way).
    std::string TimerText(const Player& player, double now) const;

private:
    const EnergySettings& settings;
};

} // namespace pixora::server
