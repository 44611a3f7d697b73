/*
 * Builds maps in memory, with nothing stored. Make fills in the map's fields, derives the reward
 * table from the cell count and draws the cells; FirstStart calls it four times and adjusts two of
 * the results. Map ids stay 0 until the caller has inserted the map.
 */
#include "server/game/MapSeeder.h"

#include <algorithm>

namespace pixora::server {

std::vector<RewardRule> MapSeeder::DefaultRewards(int64_t cellCount) {
    // At least 1, so tiny maps still get coins and fruits. A 20 by 20 map has 400 cells and gets
    // 20 aur, 100 lucky and 80 fruit; a single cell gets 1 of each.
    auto share = [&](int64_t divisor) { return static_cast<int>(std::max<int64_t>(1, cellCount / divisor)); };
    int aur = share(20);
    int lucky = share(4);
    int fruit = share(5);
    return {
        {1, "Aur Coin", std::string(RewardRule::aurCode), aur, 10, 1, 1, aur},
        {2, "Lucky Coin", std::string(RewardRule::luckyCode), lucky, 15, 1, 5, lucky},
        {3, "Jam", std::string(RewardRule::jamCode), 0, 15, 1, 1, 0},
        {4, "Fruit", std::string(RewardRule::fruitCode), fruit, 20, 1, 2, fruit},
        {5, "Empty", std::string(RewardRule::emptyCode), 0, 40, 0, 0, 0},
    };
}

std::string MapSeeder::Cells(int xSize, int ySize, int fruitPercent, RandomSource& random) {
    // Cells hold the raw byte values 1 and 2, not the digits. Widening before the multiplication
    // keeps it out of int range limits.
    std::string cells(static_cast<size_t>(xSize) * static_cast<size_t>(ySize),
                      static_cast<char>(CellValue::Soil));
    for (char& cell : cells)
        if (random.Between(1, 100) <= fruitPercent)
            cell = static_cast<char>(CellValue::Fruit);
    return cells;
}

MapSeeder::NewMap MapSeeder::Make(const std::string& name, int xSize, int ySize, int users, int fruitPercent,
                                  double now, RandomSource& random) {
    NewMap made;
    made.map.name = name;
    made.map.xSize = xSize;
    made.map.ySize = ySize;
    made.map.users = users;
    made.map.active = true;
    made.map.createdAt = now;
    made.map.rewards = DefaultRewards(made.map.CellCount());
    made.cells = Cells(xSize, ySize, fruitPercent, random);
    return made;
}

std::vector<MapSeeder::NewMap> MapSeeder::FirstStart(double now, RandomSource& random) {
    std::vector<NewMap> maps;
    maps.push_back(Make("Meadow", 100, 100, 500, 2, now, random));
    maps.push_back(Make("Orchard", 20, 20, 50, 5, now, random));
    NewMap upcoming = Make("Canyon", 60, 60, 200, 2, now, random);
    // 604800 seconds ahead. The map stays active, which is what makes it upcoming rather than
    // closed.
    upcoming.map.availableOn = now + 7 * 24 * 3600.0;
    maps.push_back(std::move(upcoming));
    NewMap closed = Make("Quarry", 30, 30, 100, 2, now, random);
    closed.map.active = false;
    maps.push_back(std::move(closed));
    return maps;
}

} // namespace pixora::server
