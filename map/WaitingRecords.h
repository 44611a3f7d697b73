#pragma once

#include "map/BlockList.h"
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
// A cell that a newer answer lists again drops what it still had waiting from
// older ones (the newer records decide its look), so the list stays about one
// map's records long however many answers arrive. Each cell's records are a
// chain from the cell (no sorting): adding a record costs the same for the
// first answer of a big map's history as for a small one.
class WaitingRecords {
public:
    // Room for a grid of `cells` cells, `columns` to a row (nothing waits).
    void Reset(size_t cells, int32_t columns);
    // Adds a record of the answer being spread for a compact cell, which
    // waits for it in states from now on (its object takes it, if it becomes
    // one before the answer is spread).
    void Add(int32_t cell, const MinePixelData& record, std::vector<CellState>& states);
    // The same for a record already compact, its reward named in `names`.
    void Add(int32_t cell, const CompactPixel& record, const RewardNames& names,
             std::vector<CellState>& states);
    // Ends the answer: what follows is a newer one.
    void Commit();
    // The records waiting for a cell, in answer order, rebuilt as the answer
    // had them (the cell then waits for none).
    std::vector<MinePixelData> Take(int32_t cell, std::vector<CellState>& states);
    size_t Size() const { return entries.size() - dead; }
    void Clear();

private:
    static constexpr uint32_t none = UINT32_MAX;
    struct Entry {
        uint32_t next = none; // the cell's record before this one
        int32_t id = 0;
        int32_t userId = 0;
        int32_t quantity = 0;
        uint8_t reward = 0; // into rewardNames
        bool mining : 1 = false;
        bool queued : 1 = false;
        bool hasContent : 1 = false;
        bool hasReward : 1 = false;
        bool dropped : 1 = false;
    };
    // 20 bytes a record: a map's history can list a million.
    static_assert(sizeof(Entry) <= 20);
    void Push(int32_t cell, const CompactPixel& record, uint8_t reward, std::vector<CellState>& states);
    // Drops the chain that starts at `at`.
    void Drop(uint32_t at);
    // Leaves out the dropped entries once they are most of the list.
    void Compact();

    // In blocks: a big answer's records are added without a copy of those
    // held, while the answer's own blocks go as they are spread.
    BlockList<Entry> entries;
    std::vector<uint32_t> head; // by cell: its newest record, or none
    int32_t columns = 1;
    size_t dead = 0;
    // Entries from here on belong to the answer being spread.
    size_t answerStart = 0;
    RewardNames rewardNames;
};

} // namespace pixora
