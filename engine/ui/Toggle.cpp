/*
 * Keeps an on/off state, flipped by clicks or set by callers, and shows or hides the graphic to
 * match.
 */
#include "engine/ui/Toggle.h"

#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"

#include "engine/GameObject.h"

namespace pixora {

void Toggle::SetIsOn(bool value) {
    if (isOn == value)
        return;
    // State and graphic change before the listeners run, so a handler reading IsOn gets the new
    // value.
    isOn = value;
    ShowGraphic();
    onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn = value;
    ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable())
        return;
    Engine::Current().Events().NotifyPress(*this);
    SetIsOn(!isOn);
}

void Toggle::OnEnable() {
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (GameObject* g = graphic.Get())
        g->SetActive(isOn);
}

} // namespace pixora
