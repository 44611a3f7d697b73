/*
 * Ties a MapGrid to the scroll view that shows it, turning what the mask shows into a block of
 * cells. Prepare switches the view on and fixes the column count, Build sizes the content and
 * fills the grid, and Follow is then called repeatedly to keep objects near the visible part.
 * Nothing about the view is stored, so the caller passes it each time.
 */
#include "map/MapGridView.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/ui/ScrollView.h"
#include "map/MapViewManager.h"

#include <utility>

namespace pixora {

GameObject* MapGridView::Content(const ScrollView* view) {
    return view ? view->content.Get() : nullptr;
}

GridLayoutGroup* MapGridView::Layout(const ScrollView* view) {
    GameObject* content = Content(view);
    return content ? content->GetComponent<GridLayoutGroup>() : nullptr;
}

// The view's content must carry a grid layout, as Build requires too.
void MapGridView::Prepare(ScrollView& view, int32_t columns) {
    GridLayoutGroup* layout = Layout(&view);
    view.Object().SetActive(true);
    view.SetEnabled(true);
    layout->SetEnabled(true);
    layout->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, columns);
}

void MapGridView::Build(ScrollView& view, std::shared_ptr<const Template> cellTemplate, int32_t columns,
                        const std::vector<int32_t>& values, double now) {
    GameObject& content = *Content(&view);
    GridLayoutGroup& layout = *Layout(&view);
    // Cells point at what their template shares (MapBlock::layout): the scene
    // keeps the template as long as the cells can exist.
    if (Scene* scene = content.OwnerScene())
        scene->KeepTemplate(cellTemplate);
    // The grid is sized for every cell; only the cells near the view become objects.
    layout.SetVirtualCells(values.size());
    // Gaps lie between cells only, so one is taken off: 3 columns of width 10 with a gap of 2 give
    // 3 * 12 - 2 = 34. The size is set before VisibleCells is asked below.
    Vector2 cell = layout.CellSize();
    Vector2 gap = layout.Spacing();
    auto rows = static_cast<float>(layout.RowCount());
    auto perRow = static_cast<float>(columns);
    content.Transform().SetSizeDelta({perRow * (cell.x + gap.x) - gap.x, rows * (cell.y + gap.y) - gap.y});
    grid.Build(content, layout, std::move(cellTemplate), columns, values, VisibleCells(&view), now);
}

void MapGridView::Clear(const ScrollView* view) {
    // The grid lets go of its cells first, while their objects still exist; DestroyChildren then
    // removes what remains under the content.
    grid.Clear();
    if (GameObject* content = Content(view))
        content->DestroyChildren();
}

MapGridView::CellBlock MapGridView::VisibleCells(const ScrollView* view) const {
    GameObject* content = Content(view);
    const GridLayoutGroup* layout = Layout(view);
    if (!content || !layout)
        return {};
    return layout->CellRange(MapViewManager::VisibleRect(*content, view->Object()));
}

void MapGridView::Follow(const ScrollView* view, const MapBlock* hold, double now) {
    if (grid.CellCount() > 0)
        grid.Follow(grid.Window(VisibleCells(view)), hold, now);
}

} // namespace pixora
