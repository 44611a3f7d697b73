/*
 * Stores records in one append-only list, where each cell's head points at its newest entry and
 * every entry links to the one before it. Adding goes through one push that either extends the
 * cell's chain or drops it, depending on whether the chain began in the current answer. Dropped
 * entries stay in place, counted as dead, until a commit finds enough of them to rebuild the list.
 * Reset must come first, since without heads every added record is ignored.
 */
#include "map/WaitingRecords.h"

#include <algorithm>

namespace pixora {

void WaitingRecords::Reset(size_t cells, int32_t perRow) {
    Clear();
    // At least 1, because Take divides by it.
    columns = std::max(1, perRow);
    head.assign(cells, none);
}

void WaitingRecords::Add(int32_t cell, const MinePixelData& record, std::vector<CellState>& states) {
    CompactPixel compact = CompactPixel::Of(record, rewardNames);
    Push(cell, compact, compact.reward, states);
}

void WaitingRecords::Add(int32_t cell, const CompactPixel& record, const RewardNames& names,
                         std::vector<CellState>& states) {
    // The index in record.reward counts in the caller's names, so it is looked up again in this
    // object's own table.
    Push(cell, record, record.hasReward ? rewardNames.IndexOf(names.At(record.reward)) : 0, states);
}

void WaitingRecords::Push(int32_t cell, const CompactPixel& record, uint8_t reward,
                          std::vector<CellState>& states) {
    // A negative cell turns into a huge index here, so the check below refuses it too.
    auto at = static_cast<size_t>(cell);
    if (at >= head.size() || at >= states.size())
        return;
    states[at].recordsWaiting = true;
    Entry e;
    e.id = record.id;
    e.userId = record.userId;
    e.quantity = record.quantity;
    e.reward = reward;
    e.mining = record.mining;
    e.queued = record.queued;
    e.hasContent = record.hasContent;
    e.hasReward = record.hasReward;
    uint32_t previous = head[at];
    // With answerStart at 10, a head of 12 is linked to, while a head of 7 has its whole chain
    // dropped.
    if (previous != none && previous >= answerStart)
        e.next = previous; // listed before in this answer: its records go on
    else if (previous != none)
        Drop(previous); // the newer answer decides the cell's look
    head[at] = static_cast<uint32_t>(entries.size());
    entries.push_back(e);
}

void WaitingRecords::Drop(uint32_t at) {
    while (at != none) {
        Entry& e = entries[at];
        e.dropped = true;
        ++dead;
        at = e.next;
    }
}

void WaitingRecords::Commit() {
    // 5000 dead of 9000 entries are compacted, 5000 of 12000 are not.
    if (dead > 4096 && dead > entries.size() / 2)
        Compact();
    answerStart = entries.size();
}

void WaitingRecords::Compact() {
    std::vector<uint32_t> moved(entries.size(), none);
    BlockList<Entry> kept;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].dropped)
            continue;
        moved[i] = static_cast<uint32_t>(kept.size());
        kept.push_back(entries[i]);
    }
    // A chain is dropped as a whole, so a kept entry's next was kept too and has a new index.
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].next != none)
            kept[i].next = moved[kept[i].next];
    for (uint32_t& first : head)
        if (first != none)
            first = moved[first];
    entries = std::move(kept);
    dead = 0;
}

std::vector<MinePixelData> WaitingRecords::Take(int32_t cell, std::vector<CellState>& states) {
    std::vector<MinePixelData> records;
    CellState& state = states[static_cast<size_t>(cell)];
    if (!state.recordsWaiting)
        return records;
    state.recordsWaiting = false;
    auto at = static_cast<size_t>(cell);
    if (at >= head.size())
        return records;
    for (uint32_t i = head[at]; i != none; i = entries[i].next) {
        const Entry& e = entries[i];
        CompactPixel compact;
        // With 10 columns, cell 23 gives x 2 and y 3.
        compact.x = cell / columns;
        compact.y = cell % columns;
        compact.id = e.id;
        compact.userId = e.userId;
        compact.quantity = e.quantity;
        compact.reward = e.reward;
        compact.mining = e.mining;
        compact.queued = e.queued;
        compact.hasContent = e.hasContent;
        compact.hasReward = e.hasReward;
        records.push_back(compact.Record(rewardNames));
    }
    std::reverse(records.begin(), records.end()); // the chain runs newest first
    Drop(head[at]);
    head[at] = none;
    return records;
}

void WaitingRecords::Clear() {
    entries.clear();
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<uint32_t>().swap(head);
    dead = 0;
    answerStart = 0;
    rewardNames.Clear();
}

} // namespace pixora
