#pragma once

#include "engine/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

#include <cstddef>
#include <unordered_map>

namespace pixora {

// Places the children of its object on a grid in sibling order, left to right
// and top to bottom from the upper-left corner: child i sits in row i / columns
// and column i % columns. Every child counts, hidden ones too, so the cell of a
// child follows from its index alone; a renderer can draw just the cells under
// a mask with CellRange instead of visiting every child.
class GridLayoutGroup : public Component {
public:
    enum class Constraint { Flexible, FixedColumnCount };
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };
    // A block of cells: rows [firstRow, lastRow], columns [firstColumn, lastColumn].
    struct CellBlock {
        int firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;
        bool Empty() const { return lastRow < firstRow || lastColumn < firstColumn; }
    };

    Vector2 CellSize() const { return cellSize; }
    Vector2 Spacing() const { return spacing; }
    Padding GetPadding() const { return padding; }
    Constraint GetConstraint() const { return constraint; }
    int ConstraintCount() const { return constraintCount; }
    void SetCellSize(Vector2 v);
    void SetSpacing(Vector2 v);
    void SetPadding(Padding p);
    // Fixed column count (clamped to at least 1) or flexible (as many as fit the width).
    void SetConstraint(Constraint c, int count = 1);

    // Virtual cells on (count of them) or off (0: a cell per child). Turning
    // them on or off forgets which child sits where.
    void SetVirtualCells(size_t count);
    bool VirtualCells() const { return virtualCount > 0; }
    // The number of cells: the virtual count, or the children.
    size_t CellCount() const;
    // Virtual cells: puts a child of this object at a cell (moving it from the
    // cell it had and taking the cell from the child that had it), or takes
    // it from its cell (Vacate), and the child at a cell or nullptr. Without
    // virtual cells the child at a cell is the built child at that index.
    void PlaceAt(GameObject& child, size_t cell);
    void Vacate(GameObject& child);
    GameObject* ChildAt(size_t cell) const;

    int ColumnCount() const;
    int RowCount() const;
    // The rectangle of cell (row, column), and of the child at index, in the
    // object's local space.
    Rect CellRect(int row, int column) const;
    Rect CellRectOf(size_t index) const;
    // The child index of the cell under a local point, or -1 (gaps, outside).
    int IndexAt(Vector2 localPoint) const;
    // The cells that overlap a rectangle in local space (clipped to the grid).
    CellBlock CellRange(const Rect& local) const;

    // Places every child now (the engine does this before positions are read).
    void Relayout();
    // Places one child at its index (called when a child is appended).
    void Place(size_t index);

    void OnDestroy() override;

protected:
    void OnAttached() override;

private:
    friend class GameObject;
    // A child left this object: a virtual cell it held is empty now.
    void ChildLeft(GameObject& child) { Vacate(child); }
    void MarkDirty();
    void PlaceChild(RectTransform& child, size_t cell) const;
    size_t virtualCount = 0;
    std::unordered_map<size_t, GameObject*> childOfCell;
    std::unordered_map<const GameObject*, size_t> cellOfChild;
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{};
    Padding padding;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 1;
};

} // namespace pixora
