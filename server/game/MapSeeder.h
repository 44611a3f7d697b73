#pragma once

#include "server/game/GameMap.h"
#include "server/game/RandomSource.h"

#include <string>
#include <vector>

namespace pixora::server {

// Makes maps: the ones a fresh server starts with, and new ones a developer
// asks for. A map comes with soil cells, a sprinkle of fruit cells and a
// reward table sized to its cell count.
class MapSeeder {
public:
    struct NewMap {
        GameMap map;
        std::string cells; // one byte per cell
    };

    // A large open map, a small open map, an upcoming map that opens a week
    // after `now`, and an inactive map, in that order.
    static std::vector<NewMap> FirstStart(double now, RandomSource& random);
    static NewMap Make(const std::string& name, int xSize, int ySize, int users, int fruitPercent, double now,
                       RandomSource& random);
    // The reward table of a map with this many cells: coins, jams, fruits
    // and empty pixels, with coin and fruit totals that a map runs out of.
    static std::vector<RewardRule> DefaultRewards(int64_t cellCount);
    static std::string Cells(int xSize, int ySize, int fruitPercent, RandomSource& random);
};

} // namespace pixora::server
