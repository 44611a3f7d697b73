#include "map/MapFocusButton.h"

namespace pixora {

void MapFocusButton::OnPointerDown(PointerEventData& e) {
    (void)e;
    pressed = true;
}

void MapFocusButton::OnPointerUp(PointerEventData& e) {
    (void)e;
    pressed = false;
}

// A button hidden while held never sees its release.
void MapFocusButton::OnDisable() {
    pressed = false;
}

} // namespace pixora
