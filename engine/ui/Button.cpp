/*
 * Sends pointer clicks through Press, so both obey the same interactable check.
 */
#include "engine/ui/Button.h"

namespace pixora {

void Button::Press() {
    if (IsInteractable())
        onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

} // namespace pixora
