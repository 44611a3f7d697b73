#pragma once

#include "engine/ui/GridLayoutGroup.h"
#include "map/MapGrid.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pixora {

class GameObject;
class MapBlock;
class ScrollView;
class Template;

// The hub's grid as the map scroll view shows it. The view's content holds
// the cells: its grid layout gets a virtual cell per value of the map and
// the content is sized for all of them, so scrolling and zooming see the
// whole map, while a MapGrid keeps objects only for the cells near what the
// view's mask shows.
class MapGridView {
public:
    using CellBlock = GridLayoutGroup::CellBlock;

    // cells: the index-to-object table of the loaded map (see MapGrid).
    explicit MapGridView(std::vector<MapBlock*>& cells) : grid(cells) {}

    // The view's content and its grid layout, or nullptr.
    static GameObject* Content(const ScrollView* view);
    static GridLayoutGroup* Layout(const ScrollView* view);
    // Shows the view and its grid with columns cells to a row.
    static void Prepare(ScrollView& view, int32_t columns);
    // Builds a cell per value, columns to a row, from the cell template (the
    // scene keeps it as long as cells point at what it shares); the cells
    // the view shows, with a margin, become objects now.
    void Build(ScrollView& view, std::shared_ptr<const Template> cellTemplate, int32_t columns,
               const std::vector<int32_t>& values, double now);
    // Destroys every cell and whatever else the view's content holds.
    void Clear(const ScrollView* view);
    // The cells the view's mask shows now (empty without a grid).
    CellBlock VisibleCells(const ScrollView* view) const;
    // The cells near the view become objects, idle ones far from it data
    // (hold stays an object).
    void Follow(const ScrollView* view, const MapBlock* hold, double now);

    MapGrid& Grid() { return grid; }
    const MapGrid& Grid() const { return grid; }

private:
    MapGrid grid;
};

} // namespace pixora
