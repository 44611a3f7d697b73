/*
 * Holds mined-pixel records per cell until the cell asks for them. Add collects one answer in
 * fresh, Commit merges it into entries, which stay sorted by cell, and Take finds a cell's run by
 * binary search. Records become available to Take only after Commit. The recordsWaiting flag in
 * states, not the presence of an entry, tells whether a cell still has records to take. Cell
 * numbers index states directly, so they must lie within it.
 */
#include "map/WaitingRecords.h"

#include <algorithm>

namespace pixora {

// Gives a name's slot, appending a new name at the end: "a", "b", "a" yield 0, 1, 0.
uint8_t WaitingRecords::RewardIndex(const std::string& name) {
    // A map knows a handful of rewards: a short list beats a hash.
    for (size_t i = 0; i < rewardNames.size(); ++i) {
        if (rewardNames[i] == name)
            return static_cast<uint8_t>(i);
    }
    if (rewardNames.size() == UINT8_MAX) {
        rewardNames.back() = name;
        return static_cast<uint8_t>(rewardNames.size() - 1);
    }
    rewardNames.push_back(name);
    return static_cast<uint8_t>(rewardNames.size() - 1);
}

void WaitingRecords::Add(int32_t cell, const MinePixelData& record) {
    Entry e;
    e.cell = cell;
    e.id = record.id;
    e.userId = record.user_id;
    e.x = record.x;
    e.y = record.y;
    e.mining = record.mining;
    e.queued = record.queued;
    if (record.content) {
        e.hasContent = true;
        e.quantity = record.content->quantity;
        if (record.content->reward) {
            e.hasReward = true;
            e.reward = RewardIndex(record.content->reward->name);
        }
    }
    fresh.push_back(e);
}

void WaitingRecords::Commit(std::vector<CellState>& states) {
    auto byCell = [](const Entry& a, const Entry& b) { return a.cell < b.cell; };
    // The sort has to be stable, or records of the same cell would lose their answer order.
    std::stable_sort(fresh.begin(), fresh.end(), byCell);
    std::vector<Entry> merged;
    merged.reserve(entries.size() + fresh.size());
    size_t o = 0;
    size_t f = 0;
    while (o < entries.size() || f < fresh.size()) {
        // On equal cells the fresh side wins, which leads to the replacement below.
        bool takeOld = f == fresh.size() || (o < entries.size() && entries[o].cell < fresh[f].cell);
        if (takeOld) {
            // Still waiting and not listed again: the old records stay first.
            const Entry& e = entries[o++];
            // Take leaves its entries in place and only lowers the flag; they are dropped here.
            if (states[static_cast<size_t>(e.cell)].recordsWaiting)
                merged.push_back(e);
            continue;
        }
        int32_t cell = fresh[f].cell;
        // Old records of a cell listed again are skipped: waiting cells 2, 5, 5 merged with fresh
        // 5, 8 become 2, 5, 8, with the fresh record for 5.
        while (o < entries.size() && entries[o].cell == cell)
            ++o;
        while (f < fresh.size() && fresh[f].cell == cell)
            merged.push_back(fresh[f++]);
        states[static_cast<size_t>(cell)].recordsWaiting = true;
    }
    entries = std::move(merged);
    fresh.clear();
}

std::vector<MinePixelData> WaitingRecords::Take(int32_t cell, std::vector<CellState>& states) {
    std::vector<MinePixelData> records;
    CellState& state = states[static_cast<size_t>(cell)];
    if (!state.recordsWaiting)
        return records;
    state.recordsWaiting = false;
    // The search key fills in just the cell, the one member the comparison reads.
    auto [first, last] = std::equal_range(entries.begin(), entries.end(), Entry{cell},
                                          [](const Entry& a, const Entry& b) { return a.cell < b.cell; });
    for (auto e = first; e != last; ++e) {
        MinePixelData& r = records.emplace_back();
        r.x = e->x;
        r.y = e->y;
        r.id = e->id;
        r.user_id = e->userId;
        r.mining = e->mining;
        r.queued = e->queued;
        if (e->hasContent) {
            r.content.emplace();
            r.content->quantity = e->quantity;
            if (e->hasReward) {
                r.content->reward.emplace();
                r.content->reward->name = rewardNames[e->reward];
            }
        }
    }
    return records;
}

// Entries hold slots into rewardNames, so both are emptied together. The flags in states are not
// touched here.
void WaitingRecords::Clear() {
    // Swapping with an empty vector also gives back the memory, which clear would keep.
    std::vector<Entry>().swap(entries);
    fresh.clear();
    rewardNames.clear();
}

} // namespace pixora
