#pragma once

#include <vector>

namespace pixora {

class GameObject;

// Whether the pointer is over interface, for views that close on a tap
// elsewhere.
class UiHelper {
public:
    // True when some interface element (a raycast target) is under the pointer.
    static bool IsOnUi();
    // Every interface element under the engine's pointer, topmost first.
    static std::vector<GameObject*> RaycastMouse();
};

} // namespace pixora
