#pragma once

#include "protocol/records/MinePixelData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pixora {

// The names of the rewards a map's records carry (a handful), so a compact
// record holds a byte instead of a name.
class RewardNames {
public:
    uint8_t IndexOf(const std::string& name);
    const std::string& At(uint8_t index) const { return names[index]; }
    void Clear() { names.clear(); }

private:
    std::vector<std::string> names;
};

// What a cell far from the view needs of a mined-pixel record, in 24 bytes:
// the record rebuilt from it shows the same look and writes the same log
// line (the times of another player's mining and a reward's table values
// are never shown there).
struct CompactPixel {
    int32_t x = 0;
    int32_t y = 0;
    int32_t id = 0;
    int32_t userId = 0;
    int32_t quantity = 0;
    uint8_t reward = 0; // into RewardNames
    bool mining : 1 = false;
    bool queued : 1 = false;
    bool hasContent : 1 = false;
    bool hasReward : 1 = false;

    static CompactPixel Of(const MinePixelData& record, RewardNames& names);
    MinePixelData Record(const RewardNames& names) const;
};

} // namespace pixora
