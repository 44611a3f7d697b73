#pragma once

#include "server/game/Counters.h"
#include "server/game/GameMap.h"
#include "server/game/GameSettings.h"
#include "server/game/RandomSource.h"

namespace pixora::server {

// Draws what an ended mining yields from its map's reward table: each line
// weighs by its `prob` while the map still holds some of it, and rewards the
// player has no room for (a full jam or fruit stock) are left out. With
// nothing left to give, the pixel is empty.
class RewardDraw {
public:
    struct Result {
        int ruleId = 0; // 0: the table has no line to give (counts as empty)
        int quantity = 0;
    };

    static Result Draw(const GameMap& map, const Counters& counters, const EnergySettings& energy,
                       RandomSource& random);
    // Adds the reward to the player and takes it from the map's totals.
    static void Apply(const Result& result, GameMap& map, Counters& counters);
};

} // namespace pixora::server
