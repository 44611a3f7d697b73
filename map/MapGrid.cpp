/*
 * Moves map cells between two forms, pooled objects near the view and compact states elsewhere,
 * and spreads mined-pixel records over both. Build fills the states and calls Follow, which
 * releases idle objects outside the window and acquires those missing inside it. Acquire and
 * Release are the two halves of that exchange: one loads a state into an object and hands it the
 * waiting records, the other saves the state and returns the object to the spares. The tables
 * cells and states share one index, row times columns plus column, and live lists the indices that
 * are objects.
 */
#include "map/MapGrid.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "mining/MapBlockSnapshot.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <utility>

namespace pixora {
namespace {

// Without a view to follow (a grid not shown yet), the cells of its top-left
// corner are objects.
constexpr int fallbackSide = 32;

bool SameBlock(const GridLayoutGroup::CellBlock& a, const GridLayoutGroup::CellBlock& b) {
    return a.firstRow == b.firstRow && a.lastRow == b.lastRow && a.firstColumn == b.firstColumn &&
           a.lastColumn == b.lastColumn;
}

} // namespace

// Clear runs first because it still needs the old layout pointer to take that layout's virtual
// cells away. A perRow of zero or less becomes 1, since columns is a divisor throughout the grid.
void MapGrid::Build(GameObject& into, GridLayoutGroup& grid, std::shared_ptr<const Template> made,
                    int32_t perRow, const std::vector<int32_t>& values, CellBlock visible, double now) {
    Clear();
    content = &into;
    layout = &grid;
    cellTemplate = std::move(made);
    cellName.clear();
    columns = std::max(1, perRow);
    states.resize(values.size());
    // A state keeps its value in one byte, so a value outside -128 to 127 is clamped: 300 is
    // stored as 127.
    for (size_t i = 0; i < values.size(); ++i)
        states[i].value = static_cast<int8_t>(std::clamp<int32_t>(values[i], INT8_MIN, INT8_MAX));
    cells.assign(values.size(), nullptr);
    waiting.Reset(values.size(), columns);
    // The virtual cells must exist before Follow, whose Acquire places objects at them.
    layout->SetVirtualCells(values.size());
    // nextSweep can still lie ahead from the map before; if the old window stayed and the new one
    // equalled it, Follow would return early and make no objects.
    window = CellBlock{0, -2, 0, -2}; // no window yet: the first Follow makes one
    Follow(Window(visible), nullptr, now);
}

// Live objects are reached through the table and spares through their handles, and either may have
// been destroyed elsewhere, so both are checked first. A batch still being spread is dropped, with
// its remaining records unapplied.
void MapGrid::Clear() {
    for (int32_t index : live) {
        auto at = static_cast<size_t>(index);
        if (cells[at] && !Lost(at))
            cells[at]->Object().Destroy();
    }
    for (const Ref<MapBlock>& cell : spare)
        if (MapBlock* object = cell.Get())
            object->Object().Destroy();
    live.clear();
    spare.clear();
    keepUntil.clear();
    clocks.clear();
    waiting.Clear();
    spreading.reset();
    // The data of a big map goes before the next one is made.
    std::vector<CellState>().swap(states);
    // Swapping with an empty vector gives the memory back, which clear() would not do. The table
    // belongs to the grid's creator, who sees it empty from here on.
    std::vector<MapBlock*>().swap(cells);
    if (layout)
        layout->SetVirtualCells(0);
}

// x is the row and y the column. With 10 columns and 25 cells, (2, 3) is index 23, while (2, 5)
// would be 25 and gives -1. Without the check on y, (0, 12) would wrap into the next row; the
// 64-bit product keeps a large x from overflowing.
int64_t MapGrid::IndexOf(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || y >= columns)
        return -1;
    int64_t at = static_cast<int64_t>(x) * columns + y;
    return at < static_cast<int64_t>(states.size()) ? at : -1;
}

bool MapGrid::InWindow(size_t index) const {
    auto row = static_cast<int64_t>(index / static_cast<size_t>(columns));
    auto column = static_cast<int64_t>(index % static_cast<size_t>(columns));
    return row >= window.firstRow && row <= window.lastRow && column >= window.firstColumn &&
           column <= window.lastColumn;
}

const MapBlock* MapGrid::ObjectAt(int32_t x, int32_t y) const {
    int64_t at = IndexOf(x, y);
    return at < 0 || Lost(static_cast<size_t>(at)) ? nullptr : cells[static_cast<size_t>(at)];
}

MapBlock* MapGrid::Cell(int32_t x, int32_t y, double now) {
    int64_t at = IndexOf(x, y);
    if (at < 0)
        return nullptr;
    auto index = static_cast<size_t>(at);
    // The stale index has to leave live as well, because Acquire appends it again and a cell
    // listed twice would be swept twice.
    if (Lost(index)) {
        Forget(index);
        if (auto at = std::find(live.begin(), live.end(), static_cast<int32_t>(index)); at != live.end())
            live.erase(at);
    }
    MapBlock* cell = cells[index] ? cells[index] : Acquire(index, now);
    // Each request outside the window starts the keepAskedSeconds anew; without this mark the next
    // sweep could release the cell while the caller still uses it.
    if (cell && !InWindow(index))
        keepUntil[static_cast<int32_t>(index)] = now + keepAskedSeconds;
    return cell;
}

// An object destroyed behind the grid's back has left its virtual cell: the
// cell is data again (with the state it had when it became an object).
bool MapGrid::Lost(size_t index) const {
    // Only the layout is asked: the pointer in cells may be stale here and must not be followed.
    return cells[index] && layout->ChildAt(index) == nullptr;
}

void MapGrid::Forget(size_t index) {
    cells[index] = nullptr;
    keepUntil.erase(static_cast<int32_t>(index));
}

MapGrid::CellBlock MapGrid::Window(CellBlock visible) const {
    if (states.empty())
        return {};
    // Rounded up so that a short last row counts: 25 cells in 10 columns give (25 + 9) / 10 = 3
    // rows.
    int rows =
        static_cast<int>((states.size() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns));
    if (visible.Empty())
        visible = CellBlock{0, fallbackSide - 1, 0, fallbackSide - 1};
    // The margin equals the block's own size: visible rows 10 to 19 are 10 tall, so the window
    // runs from row 0 to row 29 before it is clipped to the grid.
    int tall = visible.lastRow - visible.firstRow + 1;
    int wide = visible.lastColumn - visible.firstColumn + 1;
    CellBlock w{visible.firstRow - tall, visible.lastRow + tall, visible.firstColumn - wide,
                visible.lastColumn + wide};
    w.firstRow = std::max(0, w.firstRow);
    w.firstColumn = std::max(0, w.firstColumn);
    w.lastRow = std::min(rows - 1, w.lastRow);
    w.lastColumn = std::min(columns - 1, w.lastColumn);
    return w;
}

// Releasing comes before acquiring, so the objects just freed serve the cells that enter the
// window. An unchanged window is still swept once per sweepSeconds, since a cell can become idle
// without the view moving.
void MapGrid::Follow(CellBlock next, const MapBlock* hold, double now) {
    if (states.empty() || (SameBlock(next, window) && now < nextSweep))
        return;
    window = next;
    nextSweep = now + sweepSeconds;
    // The list is compacted in place: kept counts the indices that stay and never passes the one
    // being read. Release leaves live alone for this reason.
    size_t kept = 0;
    for (int32_t index : live) {
        if (Lost(static_cast<size_t>(index))) {
            Forget(static_cast<size_t>(index));
            continue;
        }
        MapBlock* cell = cells[static_cast<size_t>(index)];
        bool keep = InWindow(static_cast<size_t>(index)) || cell == hold || !MapBlockSnapshot::Idle(*cell);
        if (!keep) {
            auto asked = keepUntil.find(index);
            keep = asked != keepUntil.end() && asked->second > now;
        }
        if (keep)
            live[kept++] = index;
        else
            Release(static_cast<size_t>(index));
    }
    // The cut must come before the window is filled, because Acquire appends to live.
    live.resize(kept);
    if (!window.Empty()) {
        for (int row = window.firstRow; row <= window.lastRow; ++row) {
            for (int column = window.firstColumn; column <= window.lastColumn; ++column) {
                auto index =
                    static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
                // The last row may be short; its columns past the final cell have no index.
                if (index >= cells.size())
                    break;
                // A lost cell was forgotten in the loop above, so it reads as empty here and gets
                // a new object.
                if (!cells[index])
                    Acquire(index, now);
            }
        }
    }
    // Objects no cell took wait hidden; the pool keeps about a window's worth.
    size_t windowCells = window.Empty() ? 0
                                        : static_cast<size_t>(window.lastRow - window.firstRow + 1) *
                                              static_cast<size_t>(window.lastColumn - window.firstColumn + 1);
    // Empty handles go first, as the trimming and hiding below dereference every spare left.
    std::erase_if(spare, [](const Ref<MapBlock>& cell) { return !cell; });
    while (spare.size() > windowCells) {
        spare.back()->Object().Destroy();
        spare.pop_back();
    }
    // Hiding waits until the end of the pass, so an object released and taken again within it is
    // not switched off and on.
    for (const Ref<MapBlock>& cell : spare) {
        if (cell->Object().ActiveSelf())
            cell->Object().SetActive(false);
    }
}

// Pops spares until one still exists, and only then makes an object from the template. newObject
// tells Acquire which of the two happened; nullptr means there is no content, no template or no
// MapBlock on it.
MapBlock* MapGrid::TakeObject(bool& newObject) {
    newObject = false;
    while (!spare.empty()) {
        MapBlock* cell = spare.back().Get();
        spare.pop_back();
        if (cell)
            return cell;
    }
    if (!content || !cellTemplate)
        return nullptr;
    GameObject* object = cellTemplate->Instantiate(content);
    object->Transform().SetLocalScale({1.0f, 1.0f});
    // The plain template name is learned from the first object, before Acquire adds an index to
    // it.
    if (cellName.empty())
        cellName = object->Name();
    auto* cell = object->GetComponent<MapBlock>();
    if (!cell) {
        Log::Error("WebSystem: the cell template carries no MapBlock");
        object->Destroy();
        return nullptr;
    }
    newObject = true;
    return cell;
}

// Expects the cell to be data: its entry in cells is overwritten and its index appended to live
// without a check.
MapBlock* MapGrid::Acquire(size_t index, double now) {
    (void)now;
    bool newObject = false;
    MapBlock* cell = TakeObject(newObject);
    if (!cell)
        return nullptr;
    GameObject& object = cell->Object();
    auto i = static_cast<int32_t>(index);
    // Index 23 with 10 columns becomes row x = 2, column y = 3, the inverse of IndexOf.
    cell->index = i;
    cell->x = i / columns;
    cell->y = i % columns;
    object.SetName(cellName + "_" + std::to_string(i));
    layout->PlaceAt(object, index);
    auto clock = clocks.find(i);
    // Load gets a pointer into clocks, so the entry is erased only afterwards.
    MapBlockSnapshot::Load(*cell, states[index], clock == clocks.end() ? nullptr : &clock->second, newObject);
    if (clock != clocks.end())
        clocks.erase(clock);
    if (!object.ActiveSelf())
        object.SetActive(true);
    // The cell is registered before its waiting records are applied, so a lookup made meanwhile
    // finds this object instead of making a second one.
    cells[index] = cell;
    live.push_back(i);
    for (const MinePixelData& record : waiting.Take(i, states))
        cell->CheckDataAndSetUI(record);
    return cell;
}

// Saves the cell as data and frees its object. The caller must take the index out of live, as
// Follow does by not keeping it.
void MapGrid::Release(size_t index) {
    MapBlock* cell = cells[index];
    std::optional<MapBlock::MiningClock> clock;
    // Save's result replaces the whole state, so the flag that records are waiting is carried
    // across by hand.
    bool recordsWaiting = states[index].recordsWaiting;
    states[index] = MapBlockSnapshot::Save(*cell, clock);
    states[index].recordsWaiting = recordsWaiting;
    auto i = static_cast<int32_t>(index);
    if (clock)
        clocks[i] = *clock;
    cells[index] = nullptr;
    keepUntil.erase(i);
    GameObject& object = cell->Object();
    layout->Vacate(object);
    if (MapBlockSnapshot::Reusable(*cell)) {
        // A spare keeps no cell's name: a lookup by path finds only the cell.
        object.DropReferences();
        object.SetName(cellName);
        spare.push_back(cell);
    } else {
        object.Destroy();
    }
}

void MapGrid::ApplyRecords(const std::vector<MinePixelData>& records, int32_t userId, double now) {
    // The earlier batch is finished first, so its records reach the cells before these newer ones.
    if (spreading)
        ContinueBatch(0);
    // The player's own minings count on their cells: those become objects first.
    for (const MinePixelData& r : records) {
        int64_t at = r.mining && r.user_id == userId ? IndexOf(r.x, r.y) : -1;
        if (at >= 0 && !cells[static_cast<size_t>(at)])
            Acquire(static_cast<size_t>(at), now);
    }
    // Pairs of cell index and position in records; the position lets ApplyHits fetch the record
    // after sorting.
    std::vector<std::pair<int32_t, uint32_t>> hits;
    for (size_t k = 0; k < records.size(); ++k) {
        int64_t at = IndexOf(records[k].x, records[k].y);
        if (at < 0)
            continue;
        if (cells[static_cast<size_t>(at)])
            hits.emplace_back(static_cast<int32_t>(at), static_cast<uint32_t>(k));
        else
            waiting.Add(static_cast<int32_t>(at), records[k], states);
    }
    waiting.Commit();
    ApplyHits(hits, [&records](uint32_t k) { return records[k]; });
}

bool MapGrid::ApplyBatch(std::shared_ptr<PixelBatch> batch, double now, double budgetMs) {
    if (spreading)
        ContinueBatch(0);
    // The batch is read here before it is moved into spreading below. Making these cells objects
    // now lets their records arrive as hits instead of waiting.
    for (const auto& [k, r] : batch->own) {
        int64_t at = r.mining ? IndexOf(r.x, r.y) : -1;
        if (at >= 0 && !cells[static_cast<size_t>(at)])
            Acquire(static_cast<size_t>(at), now);
    }
    spreading.emplace(Spreading{std::move(batch), 0, {}, {}, {}});
    return ContinueBatch(budgetMs);
}

bool MapGrid::ContinueBatch(double budgetMs) {
    if (!spreading)
        return false;
    // A slice is some thousands of records; the clock is read between them.
    constexpr size_t slice = 4096;
    const auto start = std::chrono::steady_clock::now();
    PixelBatch& batch = *spreading->batch;
    // A reference into spreading, so the position reached survives to the next call.
    size_t& k = spreading->next;
    while (k < batch.records.size()) {
        // The budget is checked after a slice, so every call advances however small the budget:
        // 10000 records go as 4096, 4096 and 1808.
        for (size_t end = std::min(batch.records.size(), k + slice); k < end; ++k) {
            const CompactPixel& r = batch.records[k];
            int64_t at = IndexOf(r.x, r.y);
            if (at < 0)
                continue;
            if (cells[static_cast<size_t>(at)]) {
                // Hits are copied with their batch position because ReleaseBefore lets go of the
                // records already passed.
                spreading->hits.emplace_back(static_cast<int32_t>(at),
                                             static_cast<uint32_t>(spreading->hitRecords.size()));
                spreading->hitRecords.push_back(r);
                spreading->hitAt.push_back(static_cast<uint32_t>(k));
            } else {
                waiting.Add(static_cast<int32_t>(at), r, batch.rewards, states);
            }
        }
        batch.records.ReleaseBefore(k);
        if (budgetMs > 0 &&
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >=
                budgetMs)
            break;
    }
    // Until the last record is spread, objects have received nothing from this batch; their hits
    // are applied together below.
    if (k < batch.records.size())
        return false;
    // The batch is taken out of spreading first, so a call into the grid while hits are applied
    // finds none under way.
    Spreading done = std::move(*spreading);
    spreading.reset();
    // The player's own records reach their cells as they came; the others'
    // rebuilt from their compact form (which keeps all a cell shows of them).
    const PixelBatch& all = *done.batch;
    auto recordAt = [&all, &done](uint32_t hit) {
        const uint32_t at = done.hitAt[hit];
        // The binary search relies on own being sorted by batch position.
        auto own = std::lower_bound(all.own.begin(), all.own.end(), at,
                                    [](const auto& entry, uint32_t k) { return entry.first < k; });
        if (own != all.own.end() && own->first == at)
            return own->second;
        return done.hitRecords[hit].Record(all.rewards);
    };
    // An object that went back to data meanwhile gets its records waiting.
    for (const auto& [index, hit] : done.hits)
        if (!cells[static_cast<size_t>(index)])
            waiting.Add(index, done.hitRecords[hit], all.rewards, states);
    waiting.Commit();
    ApplyHits(done.hits, recordAt);
    return true;
}

// Each cell in index order, its records in answer order.
void MapGrid::ApplyHits(std::vector<std::pair<int32_t, uint32_t>>& hits,
                        const std::function<MinePixelData(uint32_t)>& recordAt) {
    // The sort has to be stable to keep answer order within a cell: (7,0), (3,1), (7,2) becomes
    // (3,1), (7,0), (7,2).
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, record] : hits) {
        if (MapBlock* cell = cells[static_cast<size_t>(index)])
            cell->CheckDataAndSetUI(recordAt(record));
    }
}

bool MapGrid::SetValue(size_t index, int32_t value) {
    if (index >= states.size())
        return false;
    // A lost object falls through and is treated as data.
    if (MapBlock* cell = cells[index]; cell && !Lost(index)) {
        if (cell->ownPixel || MapBlockSnapshot::Busy(*cell))
            return false;
        cell->SetViewByValue(value);
        return true;
    }
    CellState& state = states[index];
    if (state.ownPixel || state.recordsWaiting)
        return false;
    // A cell that is data shows its value's look when it comes back.
    state.value = static_cast<int8_t>(std::clamp<int32_t>(value, INT8_MIN, INT8_MAX));
    // The saved look belongs to the old value, so it is cleared together with it.
    state.saved = false;
    state.shown = 0;
    state.fruitOn = false;
    state.fruitButton = false;
    state.quantity = 0;
    return true;
}

} // namespace pixora
