#pragma once

#include "engine/Component.h"
#include "engine/math/Color.h"

namespace pixora {

// A widget the player can operate; only while interactable (and active and
// enabled) does it react to pointer and keyboard input.
class Selectable : public Component {
public:
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    // Interactable and active and enabled.
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }

    // Multiplied into the colour of the graphics on this object while it is
    // not interactable, so a control that does nothing also looks it.
    Color disabledTint{0.784f, 0.784f, 0.784f, 0.5f};
    // The tint a renderer applies to this object's graphics now.
    Color Tint() const { return interactable ? Color::White() : disabledTint; }

private:
    bool interactable = true;
};

} // namespace pixora
