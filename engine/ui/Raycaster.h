#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

#include <vector>

namespace pixora {

class GameObject;
class GridLayoutGroup;

// Finds the raycast targets under a point by walking the tree in draw order.
// Inactive subtrees and subtrees whose mask excludes the point are skipped, and
// under a grid only the cells at and around the point are visited, so a hit
// test costs the depth of the tree rather than its size.
class Raycaster {
public:
    // Appends hits in draw order (the last is the topmost).
    static void Collect(GameObject& root, Vector2 point, std::vector<GameObject*>& hits);
    static GameObject* Topmost(GameObject& root, Vector2 point);

private:
    static void Visit(GameObject& node, Vector2 point, std::vector<GameObject*>& hits);
    static void VisitCellsAround(GameObject& node, const GridLayoutGroup& grid, Vector2 point,
                                 std::vector<GameObject*>& hits);
};

} // namespace pixora
