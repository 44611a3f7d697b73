#pragma once

#include "server/game/RewardRule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pixora::server {

// Cell values of a map: the map string carries them as decimal numbers.
enum class CellValue : uint8_t { Empty = 0, Soil = 1, Fruit = 2 };

// A map as the rules see it (its cells are kept apart: they are large and
// cached). A map is open when it is active and its opening time has passed;
// before that it is upcoming.
struct GameMap {
    int id = 0;
    std::string name;
    int xSize = 0; // rows
    int ySize = 0; // cells per row
    int users = 0;
    bool active = true;
    std::optional<double> availableOn;
    double createdAt = 0;
    std::vector<RewardRule> rewards;

    bool IsOpenAt(double now) const { return active && (!availableOn || *availableOn <= now); }
    bool IsUpcomingAt(double now) const { return active && availableOn && *availableOn > now; }
    int64_t CellCount() const { return static_cast<int64_t>(xSize) * ySize; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < xSize && y < ySize; }
    int64_t CellIndex(int x, int y) const { return static_cast<int64_t>(x) * ySize + y; }

    const RewardRule* RuleByCode(std::string_view code) const {
        for (const RewardRule& rule : rewards)
            if (rule.code == code)
                return &rule;
        return nullptr;
    }
    const RewardRule* RuleById(int ruleId) const {
        for (const RewardRule& rule : rewards)
            if (rule.id == ruleId)
                return &rule;
        return nullptr;
    }
};

} // namespace pixora::server
