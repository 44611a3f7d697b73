#pragma once

#include "map/CompactPixel.h"
#include "mining/CellState.h"
#include "protocol/records/MinePixelData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pixora {

// The mined-pixel records of cells that are compact data: kept by cell in
// answer order, a few bytes each, until the cell becomes an object and takes
// them (MapGrid). A record reaches an idle cell the same way whenever it is
// applied, so the cell takes it when it comes near the view.
//
// A mined-pixels answer lists every mined pixel of the map: a cell that a
// newer answer lists again drops what it still had waiting from older ones
// (the newer records decide its look), so the waiting list stays about one
// answer long however many answers arrive.
class WaitingRecords {
public:
    // Adds a record of the answer being spread for a compact cell.
    void Add(int32_t cell, const MinePixelData& record);
    // The same for a record already compact, its reward named in `names`.
    void Add(int32_t cell, CompactPixel record, const RewardNames& names);
    // Ends the answer: its records follow what older answers left waiting,
    // and the cells they name are marked as waiting in states.
    void Commit(std::vector<CellState>& states);
    // The records waiting for a cell, in answer order, rebuilt as the answer
    // had them (the cell then waits for none).
    std::vector<MinePixelData> Take(int32_t cell, std::vector<CellState>& states);
    size_t Size() const { return entries.size(); }
    void Clear();

private:
    struct Entry {
        int32_t cell = 0;
        CompactPixel record;
    };

    std::vector<Entry> entries; // by cell, answer order within a cell
    std::vector<Entry> fresh;   // the answer being spread
    RewardNames rewardNames;
};

} // namespace pixora
