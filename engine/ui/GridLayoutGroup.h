#pragma once

#include "engine/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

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
    void MarkDirty();
    size_t ChildCount() const;
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{};
    Padding padding;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 1;
};

} // namespace pixora
