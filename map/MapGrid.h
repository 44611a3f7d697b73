#pragma once

#include "engine/Ref.h"
#include "engine/ui/GridLayoutGroup.h"
#include "map/PixelBatch.h"
#include "map/WaitingRecords.h"
#include "mining/CellState.h"
#include "mining/MapBlock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pixora {

class GameObject;
class Template;

// The cells of the loaded map. A map can hold a million cells, so only the
// cells near the view are objects (a GameObject with a MapBlock, sitting at
// its virtual cell of the content's grid layout); every other cell is a few
// bytes of compact data (CellState) that becomes an object again when it
// comes near the view or is asked for (Cell), and goes back, keeping its
// state, when it is far from the view and idle. A cell that counts a mining,
// runs a routine, waits for an answer or a reward, holds another object (an
// avatar) or is held by the hub stays an object wherever it is.
//
// Objects are pooled: a cell that goes back gives its object to the next cell
// that comes near, so scrolling allocates nothing. A reused object has no
// Refs left (GameObject::DropReferences): whoever kept one to the old cell
// finds it gone, as after a rebuild, and asks again.
//
// Mined-pixel records reach the objects at once and wait, compactly, for the
// cells that are data (WaitingRecords); a cell takes its waiting records, in
// answer order, when it becomes an object.
class MapGrid {
public:
    using CellBlock = GridLayoutGroup::CellBlock;
    // Seconds a cell asked for outside the window stays an object.
    static constexpr double keepAskedSeconds = 3.0;
    // Seconds between sweeps for cells that became idle outside the window.
    static constexpr double sweepSeconds = 1.0;

    // cells: the index-to-object table the grid keeps up (nullptr for a cell
    // that is data); it lives as long as the grid.
    explicit MapGrid(std::vector<MapBlock*>& cells) : cells(cells) {}
    MapGrid(const MapGrid&) = delete;
    MapGrid& operator=(const MapGrid&) = delete;

    // Builds a cell per value, columns to a row, under content with its grid
    // layout, from the cell template; the cells of the window around the
    // visible block become objects now, in index order.
    void Build(GameObject& content, GridLayoutGroup& layout, std::shared_ptr<const Template> cellTemplate,
               int32_t columns, const std::vector<int32_t>& values, CellBlock visible, double now);
    // Destroys every object and forgets every cell.
    void Clear();

    size_t CellCount() const { return states.size(); }
    int32_t Columns() const { return columns; }
    size_t ObjectCount() const { return live.size(); }
    // The cell at row x, column y as an object (made now when it is data),
    // or nullptr outside the grid.
    MapBlock* Cell(int32_t x, int32_t y, double now);
    // Whether row x, column y is a cell of the grid (an object or data).
    bool Contains(int32_t x, int32_t y) const { return IndexOf(x, y) >= 0; }
    // The cell at row x, column y if it is an object now, else nullptr (a
    // look that makes nothing).
    const MapBlock* ObjectAt(int32_t x, int32_t y) const;
    // The window: the visible block with a margin of its own size on every
    // side, clipped to the grid. Cells in it are objects (after Follow).
    CellBlock Window(CellBlock visible) const;
    // Makes the cells of a new window objects and lets idle cells outside it
    // go (hold stays an object).
    void Follow(CellBlock window, const MapBlock* hold, double now);
    // Spreads mined-pixel records: objects take theirs now, each cell in
    // index order and its records in answer order; a record of the player's
    // own mining makes its cell an object (its clock must run); the rest wait.
    void ApplyRecords(const std::vector<MinePixelData>& records, int32_t userId, double now);
    // The same for a read answer, spread in slices of at most budgetMs (an
    // answer of a big map's history takes a few frames): true when it is
    // spread already, else ContinueBatch goes on with it. A batch still being
    // spread is finished first.
    bool ApplyBatch(std::shared_ptr<PixelBatch> batch, double now, double budgetMs);
    // Spreads the next slice of the batch under way (budgetMs 0: all of it);
    // true when this slice ended it (false without one).
    bool ContinueBatch(double budgetMs);
    // The map string says cell index holds value now (another player dug it,
    // a fruit was taken): the cell shows that value, unless it shows the
    // player's own pixel or something runs or waits on it, which keep their
    // own course. Returns whether the cell took the value.
    bool SetValue(size_t index, int32_t value);

private:
    int64_t IndexOf(int32_t x, int32_t y) const;
    bool Lost(size_t index) const;
    void Forget(size_t index);
    bool InWindow(size_t index) const;
    MapBlock* Acquire(size_t index, double now);
    void Release(size_t index);
    MapBlock* TakeObject(bool& newObject);
    void ApplyHits(std::vector<std::pair<int32_t, uint32_t>>& hits,
                   const std::function<MinePixelData(uint32_t)>& recordAt);
    // A batch being spread: the next record, and the records of objects
    // (applied once the whole batch is spread): (cell, position in hitRecords),
    // each record with its place in the batch. The records spread already go
    // before the rest is spread.
    struct Spreading {
        std::shared_ptr<PixelBatch> batch;
        size_t next = 0;
        std::vector<std::pair<int32_t, uint32_t>> hits;
        std::vector<CompactPixel> hitRecords;
        std::vector<uint32_t> hitAt;
    };
    std::optional<Spreading> spreading;

    std::vector<MapBlock*>& cells;
    std::vector<CellState> states;
    std::unordered_map<int32_t, MapBlock::MiningClock> clocks;
    WaitingRecords waiting;
    // The cells that are objects, and until when a cell asked for outside
    // the window stays one.
    std::vector<int32_t> live;
    std::unordered_map<int32_t, double> keepUntil;
    // Objects free for the next cells: active ones freed in this pass first.
    // Handles: a spare destroyed from outside (its content cleared) reads as
    // empty and is passed over.
    std::vector<Ref<MapBlock>> spare;
    GameObject* content = nullptr;
    GridLayoutGroup* layout = nullptr;
    std::shared_ptr<const Template> cellTemplate;
    std::string cellName;
    int32_t columns = 1;
    CellBlock window;
    double nextSweep = 0.0;
};

} // namespace pixora
