#pragma once

#include "engine/math/Vector2.h"

namespace pixora {

class GameObject;

// One pointer event as handlers see it. Positions are canvas (screen) units,
// origin bottom-left, y up.
struct PointerEventData {
    int pointerId = -1; // -1: the mouse's primary button; fingers are 0, 1, ...
    Vector2 position;
    Vector2 delta;                      // since the previous event of this pointer
    Vector2 pressPosition;              // where the press began
    Vector2 scrollDelta;                // wheel events
    GameObject* pointerPress = nullptr; // the object that took the press
    GameObject* pointerDrag = nullptr;  // the object that takes the drag
    GameObject* hit = nullptr;          // the topmost raycast target under the pointer
    // The topmost raycast target under the pointer when the press began (what
    // the finger pressed on, even if the content moved under it since), or
    // nullptr once that object is gone.
    GameObject* pressHit = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
};

} // namespace pixora
