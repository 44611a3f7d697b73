#pragma once

#include "map/BlockList.h"
#include "map/CompactPixel.h"
#include "protocol/records/MinePixelData.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pixora {

// The records of one mined-pixels answer as the hub spreads them: every
// record compact, in answer order, and the player's own records also whole
// (their cells count the mining from its finish time and fly its reward).
struct PixelBatch {
    BlockList<CompactPixel> records;
    // (position in records, the record as it came) for the player's own.
    std::vector<std::pair<uint32_t, MinePixelData>> own;
    RewardNames rewards;
    // The version the answer is complete up to, and the version it starts
    // from (empty: it lists every pixel of the map).
    std::string version;
    std::string since;
    // The first records as they came, for the answer's log line.
    std::vector<MinePixelData> first;

    void Add(const MinePixelData& record, int32_t userId);
    size_t Size() const { return records.size(); }
};

} // namespace pixora
