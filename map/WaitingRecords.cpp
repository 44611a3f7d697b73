#include "map/WaitingRecords.h"

#include <algorithm>

namespace pixora {

void WaitingRecords::Add(int32_t cell, const MinePixelData& record) {
    fresh.push_back(Entry{cell, CompactPixel::Of(record, rewardNames)});
}

void WaitingRecords::Add(int32_t cell, CompactPixel record, const RewardNames& names) {
    if (record.hasReward)
        record.reward = rewardNames.IndexOf(names.At(record.reward));
    fresh.push_back(Entry{cell, record});
}

void WaitingRecords::Commit(std::vector<CellState>& states) {
    auto byCell = [](const Entry& a, const Entry& b) { return a.cell < b.cell; };
    std::stable_sort(fresh.begin(), fresh.end(), byCell);
    std::vector<Entry> merged;
    merged.reserve(entries.size() + fresh.size());
    size_t o = 0;
    size_t f = 0;
    while (o < entries.size() || f < fresh.size()) {
        bool takeOld = f == fresh.size() || (o < entries.size() && entries[o].cell < fresh[f].cell);
        if (takeOld) {
            // Still waiting and not listed again: the old records stay first.
            const Entry& e = entries[o++];
            if (states[static_cast<size_t>(e.cell)].recordsWaiting)
                merged.push_back(e);
            continue;
        }
        int32_t cell = fresh[f].cell;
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
    auto [first, last] = std::equal_range(entries.begin(), entries.end(), Entry{cell, {}},
                                          [](const Entry& a, const Entry& b) { return a.cell < b.cell; });
    for (auto e = first; e != last; ++e)
        records.push_back(e->record.Record(rewardNames));
    return records;
}

void WaitingRecords::Clear() {
    std::vector<Entry>().swap(entries);
    fresh.clear();
    rewardNames.Clear();
}

} // namespace pixora
