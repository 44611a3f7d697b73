#pragma once

#include "server/game/GameSettings.h"
#include "server/game/Mining.h"

#include <vector>

namespace pixora::server {

// A player mines one pixel at a time; further pixels wait in a queue, each
// starting when the one before it ends.
class MiningRules {
public:
    explicit MiningRules(const MiningSettings& settings) : settings(settings) {}

    // A new mining behind the player's unsettled ones (sorted by end).
    Mining Plan(const std::vector<Mining>& unsettled, int mapId, int x, int y, int userId, double now) const;
    static const Mining* Running(const std::vector<Mining>& unsettled, double now);
    static int InFlight(const std::vector<Mining>& unsettled, double now);
    // Takes up to `seconds` off the running mining (never more than its time
    // left or its remaining allowance) and moves the queue up by as much.
    // Returns the seconds taken; the changed minings are marked in `changed`.
    double Reduce(std::vector<Mining>& unsettled, double now, int seconds,
                  std::vector<Mining*>& changed) const;

private:
    const MiningSettings& settings;
};

} // namespace pixora::server
