#pragma once

#include "engine/Component.h"

namespace pixora {

// A widget the player can operate; only while interactable (and active and
// enabled) does it react to pointer and keyboard input.
class Selectable : public Component {
public:
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    // Interactable and active and enabled.
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }

private:
    bool interactable = true;
};

} // namespace pixora
