/*
 * Computes the cells of a grid and puts children into them. The setters only mark the object's
 * layout as dirty, and Relayout does the placing later. Without virtual cells a child's index is
 * its cell; with them, two maps that mirror each other record which child holds which cell, and
 * they must change together. Drawing ranges, hit tests and placement share the same measures:
 * steps of cell size plus spacing, counted from the upper-left corner inside the padding.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace pixora {

void GridLayoutGroup::OnAttached() {
    Object().hasLayoutGroup = true;
    MarkDirty();
}

void GridLayoutGroup::OnDestroy() {
    // Needed when the component goes but its object lives on.
    if (!Object().IsDestroyed())
        Object().hasLayoutGroup = false;
}

void GridLayoutGroup::MarkDirty() {
    Object().layoutDirty = true;
}

void GridLayoutGroup::SetCellSize(Vector2 v) {
    cellSize = v;
    MarkDirty();
}

void GridLayoutGroup::SetSpacing(Vector2 v) {
    spacing = v;
    MarkDirty();
}

void GridLayoutGroup::SetPadding(Padding p) {
    padding = p;
    MarkDirty();
}

void GridLayoutGroup::SetConstraint(Constraint c, int count) {
    constraint = c;
    // At least 1, because RowCount and CellRectOf divide by the column count.
    constraintCount = std::max(1, count);
    MarkDirty();
}

size_t GridLayoutGroup::CellCount() const {
    return virtualCount > 0 ? virtualCount : Object().BuiltChildren().size();
}

void GridLayoutGroup::SetVirtualCells(size_t count) {
    virtualCount = count;
    childOfCell.clear();
    cellOfChild.clear();
    MarkDirty();
}

void GridLayoutGroup::PlaceAt(GameObject& child, size_t cell) {
    if (virtualCount == 0 || cell >= virtualCount || child.Parent() != &Object())
        return;
    // The child leaves its old cell first, then the target cell's holder is dropped, so both maps
    // stay one to one. Moving A from cell 3 to cell 5, held by B, leaves 3 empty and B without a
    // cell; B is not moved on screen.
    Vacate(child);
    if (auto held = childOfCell.find(cell); held != childOfCell.end()) {
        cellOfChild.erase(held->second);
        childOfCell.erase(held);
    }
    childOfCell.emplace(cell, &child);
    cellOfChild.emplace(&child, cell);
    PlaceChild(child.Transform(), cell);
}

void GridLayoutGroup::Vacate(GameObject& child) {
    auto at = cellOfChild.find(&child);
    if (at == cellOfChild.end())
        return;
    childOfCell.erase(at->second);
    cellOfChild.erase(at);
}

GameObject* GridLayoutGroup::ChildAt(size_t cell) const {
    if (virtualCount > 0) {
        auto at = childOfCell.find(cell);
        return at == childOfCell.end() ? nullptr : at->second;
    }
    auto children = Object().BuiltChildren();
    return cell < children.size() ? children[cell] : nullptr;
}

int GridLayoutGroup::ColumnCount() const {
    if (constraint == Constraint::FixedColumnCount)
        return constraintCount;
    float width = Object().Transform().Size().x - padding.left - padding.right;
    float step = cellSize.x + spacing.x;
    // The last column needs no spacing after it, hence the one added to the width: at width 320,
    // cell 100 and spacing 10, 330 / 110 gives 3 columns. The small addend keeps a quotient such
    // as 2.99999 from losing a column.
    int fit = step > 0 ? static_cast<int>(std::floor((width + spacing.x) / step + 1e-4f)) : 1;
    return std::max(1, fit);
}

int GridLayoutGroup::RowCount() const {
    int columns = ColumnCount();
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, and no cells give 0.
    return static_cast<int>((CellCount() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns));
}

Rect GridLayoutGroup::CellRect(int row, int column) const {
    Rect local = Object().Transform().LocalRect();
    float x = local.XMin() + padding.left + static_cast<float>(column) * (cellSize.x + spacing.x);
    // Rows grow downwards while y points up, so the row offset is subtracted from the top edge.
    float top = local.YMax() - padding.top - static_cast<float>(row) * (cellSize.y + spacing.y);
    return {x, top - cellSize.y, cellSize.x, cellSize.y};
}

Rect GridLayoutGroup::CellRectOf(size_t index) const {
    int columns = ColumnCount();
    return CellRect(static_cast<int>(index / static_cast<size_t>(columns)),
                    static_cast<int>(index % static_cast<size_t>(columns)));
}

int GridLayoutGroup::IndexAt(Vector2 p) const {
    Rect local = Object().Transform().LocalRect();
    float stepX = cellSize.x + spacing.x;
    float stepY = cellSize.y + spacing.y;
    if (stepX <= 0 || stepY <= 0)
        return -1;
    float dx = p.x - (local.XMin() + padding.left);
    float dy = (local.YMax() - padding.top) - p.y;
    // Checked before the casts, which cut towards zero and would turn -0.5 into cell 0.
    if (dx < 0 || dy < 0)
        return -1;
    int column = static_cast<int>(dx / stepX);
    int row = static_cast<int>(dy / stepY);
    // Rejects the gap after a cell: with cell 100 and spacing 10, dx 105 falls in column 0 but
    // lies 105 into it, past its 100.
    if (dx - static_cast<float>(column) * stepX > cellSize.x ||
        dy - static_cast<float>(row) * stepY > cellSize.y)
        return -1;
    int columns = ColumnCount();
    // Without this, a point right of the last column would give the index of a cell in the next
    // row.
    if (column >= columns)
        return -1;
    size_t index = static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
    return index < CellCount() ? static_cast<int>(index) : -1;
}

GridLayoutGroup::CellBlock GridLayoutGroup::CellRange(const Rect& r) const {
    CellBlock block;
    int columns = ColumnCount();
    int rows = RowCount();
    float stepX = cellSize.x + spacing.x;
    float stepY = cellSize.y + spacing.y;
    if (rows == 0 || stepX <= 0 || stepY <= 0)
        return block;
    Rect local = Object().Transform().LocalRect();
    float left = local.XMin() + padding.left;
    float top = local.YMax() - padding.top;
    auto clampTo = [](float v, int hi) {
        // Clamped before the cast, so a huge rectangle cannot overflow an int. The values -1 and
        // hi stay possible on purpose: they mark a side outside the grid for the test below.
        return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(hi)));
    };
    block.firstColumn = clampTo(std::floor((r.XMin() - left) / stepX), columns);
    block.lastColumn = clampTo(std::floor((r.XMax() - left) / stepX), columns);
    block.firstRow = clampTo(std::floor((top - r.YMax()) / stepY), rows);
    block.lastRow = clampTo(std::floor((top - r.YMin()) / stepY), rows);
    if (block.lastColumn < 0 || block.firstColumn >= columns || block.lastRow < 0 || block.firstRow >= rows)
        return CellBlock{};
    // With 3 columns and a step of 110, a rectangle from 120 to 400 gives columns 1 and 3, clipped
    // here to 1 and 2. Gaps count towards the cell before them.
    block.firstColumn = std::max(0, block.firstColumn);
    block.firstRow = std::max(0, block.firstRow);
    block.lastColumn = std::min(columns - 1, block.lastColumn);
    block.lastRow = std::min(rows - 1, block.lastRow);
    return block;
}

void GridLayoutGroup::Place(size_t index) {
    auto children = Object().BuiltChildren();
    // With virtual cells a child's index says nothing about its cell, so appending a child places
    // nothing.
    if (virtualCount > 0 || index >= children.size())
        return;
    PlaceChild(children[index]->Transform(), index);
}

void GridLayoutGroup::PlaceChild(RectTransform& child, size_t index) const {
    Rect cell = CellRectOf(index);
    Rect parentRect = Object().Transform().LocalRect();
    child.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    child.SetSizeDelta(cellSize);
    // Anchored at the upper-left corner: the pivot lands inside the cell.
    Vector2 pivotPoint = cell.Min() + Vector2::Scale(cell.Size(), child.Pivot());
    // For a parent corner at (0, 0), the first 100 by 100 cell spans y -100 to 0; a centred pivot
    // lands at (50, -50), which is also its offset from this corner.
    Vector2 anchor{parentRect.XMin(), parentRect.YMax()};
    child.SetAnchoredPosition(pivotPoint - anchor);
}

void GridLayoutGroup::Relayout() {
    Object().layoutDirty = false;
    if (virtualCount > 0) {
        // Visits only children that hold a cell, so the cost follows their number and not the
        // virtual count.
        for (const auto& [cell, child] : childOfCell)
            PlaceChild(child->Transform(), cell);
        return;
    }
    size_t count = CellCount();
    for (size_t i = 0; i < count; ++i)
        Place(i);
}

} // namespace pixora
