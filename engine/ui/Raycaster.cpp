/*
 * Hit-tests the object tree depth first, adding a node before its children so that the last hit is
 * the one drawn on top. Topmost runs the same walk as Collect and takes that last entry.
 */
#include "engine/ui/Raycaster.h"

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Mask.h"

namespace pixora {

void Raycaster::Collect(GameObject& root, Vector2 point, std::vector<GameObject*>& hits) {
    Visit(root, point, hits);
}

GameObject* Raycaster::Topmost(GameObject& root, Vector2 point) {
    std::vector<GameObject*> hits;
    Collect(root, point, hits);
    return hits.empty() ? nullptr : hits.back();
}

void Raycaster::Visit(GameObject& node, Vector2 point, std::vector<GameObject*>& hits) {
    if (!node.ActiveInHierarchy())
        return;
    auto* mask = node.GetComponent<Mask>();
    bool inside = false;
    bool insideKnown = false;
    // Computes the world rectangle test at most once per node, and only when a mask or a raycast
    // target asks for it.
    auto isInside = [&] {
        if (!insideKnown) {
            inside = node.Transform().WorldRect().Contains(point);
            insideKnown = true;
        }
        return inside;
    };
    // An active mask that misses the point ends the walk here, for the node's own graphics as well
    // as its descendants.
    if (mask && mask->IsActiveAndEnabled() && !isInside())
        return;
    for (Component* c : node.Components()) {
        auto* g = dynamic_cast<Graphic*>(c);
        if (g && g->raycastTarget && g->IsActiveAndEnabled() && isInside()) {
            hits.push_back(&node);
            // One target graphic is enough; going on could list the same object twice.
            break;
        }
    }
    auto children = node.BuiltChildren();
    auto* grid = node.GetComponent<GridLayoutGroup>();
    if (grid && grid->IsActiveAndEnabled()) {
        // Cells own their cell: only the child under the point can be hit.
        int index = grid->IndexAt(node.Transform().InverseTransformPoint(point));
        GameObject* child = index >= 0 ? grid->ChildAt(static_cast<size_t>(index)) : nullptr;
        if (child)
            Visit(*child, point, hits);
        // A negative index or an absent child means no cell is hit, and the other children are
        // still not tried.
        return;
    }
    for (size_t i = 0; i < children.size(); ++i)
        Visit(*children[i], point, hits);
}

} // namespace pixora
