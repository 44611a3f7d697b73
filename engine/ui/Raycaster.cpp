#include "engine/ui/Raycaster.h"

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Mask.h"

#include <algorithm>

namespace pixora {

void Raycaster::Collect(GameObject& root, Vector2 point, std::vector<GameObject*>& hits) {
    Visit(root, point, hits);
}

GameObject* Raycaster::Topmost(GameObject& root, Vector2 point) {
    std::vector<GameObject*> hits;
    Collect(root, point, hits);
    return hits.empty() ? nullptr : hits.back();
}

// A cell's own graphics lie inside its cell, but what stands on a cell (an
// avatar on its corner) reaches into the neighbours, where the renderer draws
// it (one cell of margin): the cells around the point are visited in draw
// order, so whatever is drawn on top there is hit.
void Raycaster::VisitCellsAround(GameObject& node, const GridLayoutGroup& grid, Vector2 point,
                                 std::vector<GameObject*>& hits) {
    const Vector2 local = node.Transform().InverseTransformPoint(point);
    const Vector2 step = grid.CellSize() + grid.Spacing();
    const GridLayoutGroup::CellBlock block =
        grid.CellRange(Rect{local.x - step.x, local.y - step.y, 2 * step.x, 2 * step.y});
    if (block.Empty())
        return;
    const auto columns = static_cast<size_t>(std::max(1, grid.ColumnCount()));
    for (int row = block.firstRow; row <= block.lastRow; ++row) {
        for (int column = block.firstColumn; column <= block.lastColumn; ++column) {
            const size_t index = static_cast<size_t>(row) * columns + static_cast<size_t>(column);
            if (index >= grid.CellCount())
                return;
            if (GameObject* child = grid.ChildAt(index))
                Visit(*child, point, hits);
        }
    }
}

void Raycaster::Visit(GameObject& node, Vector2 point, std::vector<GameObject*>& hits) {
    if (!node.ActiveInHierarchy())
        return;
    auto* mask = node.GetComponent<Mask>();
    bool inside = false;
    bool insideKnown = false;
    auto isInside = [&] {
        if (!insideKnown) {
            inside = node.Transform().WorldRect().Contains(point);
            insideKnown = true;
        }
        return inside;
    };
    if (mask && mask->IsActiveAndEnabled() && !isInside())
        return;
    for (Component* c : node.Components()) {
        auto* g = dynamic_cast<Graphic*>(c);
        if (g && g->raycastTarget && g->IsActiveAndEnabled() && isInside()) {
            hits.push_back(&node);
            break;
        }
    }
    auto children = node.BuiltChildren();
    auto* grid = node.GetComponent<GridLayoutGroup>();
    if (grid && grid->IsActiveAndEnabled()) {
        VisitCellsAround(node, *grid, point, hits);
        return;
    }
    for (size_t i = 0; i < children.size(); ++i)
        Visit(*children[i], point, hits);
}

} // namespace pixora
