/*
 * Tells the event system's press listener before running onClick, and does neither while the
 * button is not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"

namespace pixora {

void Button::Press() {
    if (!IsInteractable())
        return;
    if (Engine::Exists())
        Engine::Current().Events().NotifyPress(*this);
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

} // namespace pixora
