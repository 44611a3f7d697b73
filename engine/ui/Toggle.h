#pragma once

#include "engine/Ref.h"
#include "engine/ui/Event.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"

namespace pixora {

class GameObject;

// An on/off switch; a click flips it. `graphic` (the check mark) is shown
// exactly while it is on.
class Toggle : public Selectable, public PointerClickHandler {
public:
    Event<bool> onValueChanged;
    Ref<GameObject> graphic;

    bool IsOn() const { return isOn; }
    // Sets the state and calls onValueChanged when it changed.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;

private:
    void ShowGraphic();
    bool isOn = false;
};

} // namespace pixora
