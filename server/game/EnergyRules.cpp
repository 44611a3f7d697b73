/*
 * Computes jam regeneration from the clock and a player's jamAnchor, the start of the running
 * cycle. Settle turns elapsed cycles into jams and pays for them in fruits, Rearm starts or stops
 * the cycle after counters change, and TimerText only reads. The methods change the Player passed
 * in and store nothing, so saving is up to the caller.
 */
#include "server/game/EnergyRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pixora::server {

bool EnergyRules::CanRegenerate(const Counters& c) const {
    return c.jam < settings.maxJams && c.fruit >= settings.minFruits;
}

void EnergyRules::Settle(Player& p, double now) const {
    if (!p.jamAnchor || settings.cycleSeconds <= 0)
        return;
    // Dropping the anchor keeps time spent unable to regenerate from being credited later.
    if (!CanRegenerate(p.counters)) {
        p.jamAnchor.reset();
        return;
    }
    double elapsed = now - *p.jamAnchor;
    if (elapsed < settings.cycleSeconds)
        return;
    int64_t cycles = static_cast<int64_t>(std::floor(elapsed / settings.cycleSeconds));
    int64_t byJams = settings.maxJams - p.counters.jam;
    // The last jam may take the fruits below the minimum: with 4 fruits, a minimum of 3 and a cost
    // of 1, (4 - 3) / 1 + 1 allows 2 jams and leaves 2 fruits. A free jam sets no fruit limit.
    int64_t byFruits = settings.fruitsPerJam > 0
                           ? (p.counters.fruit - settings.minFruits) / settings.fruitsPerJam + 1
                           : std::numeric_limits<int64_t>::max();
    // The anchor then advances by the granted cycles alone, so a part cycle is kept: 300 s at 120
    // s a cycle grants 2 jams and leaves 60 s running.
    int64_t granted = std::min({cycles, byJams, byFruits});
    p.counters.jam += static_cast<int>(granted);
    p.counters.fruit -= static_cast<int>(granted * settings.fruitsPerJam);
    *p.jamAnchor += static_cast<double>(granted) * settings.cycleSeconds;
    if (!CanRegenerate(p.counters))
        p.jamAnchor.reset();
}

// A running anchor stays as it is, so progress is not lost. Call Settle before changing the
// counters, since a reset here drops completed cycles not yet granted.
void EnergyRules::Rearm(Player& p, double at) const {
    if (!CanRegenerate(p.counters))
        p.jamAnchor.reset();
    else if (!p.jamAnchor)
        p.jamAnchor = at;
}

std::string EnergyRules::TimerText(const Player& p, double now) const {
    int cycle = settings.cycleSeconds;
    int elapsed = 0;
    if (p.jamAnchor)
        elapsed = std::clamp(static_cast<int>(std::floor(now - *p.jamAnchor)), 0, cycle);
    return std::to_string(cycle - elapsed) + "|" + std::to_string(elapsed) + "|" + std::to_string(cycle);
}

} // namespace pixora::server
