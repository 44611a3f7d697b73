#pragma once

#include "engine/ui/Event.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"

namespace pixora {

// A press target. A click (press and release over it) calls onClick while the
// button is interactable. Its raycast target is a Graphic on the same object
// or on a child.
class Button : public Selectable, public PointerClickHandler {
public:
    Event<> onClick;

    // Presses the button as a click would (nothing when not interactable).
    void Press();
    void OnPointerClick(PointerEventData& e) override;
};

} // namespace pixora
