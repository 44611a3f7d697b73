#pragma once

#include "engine/Component.h"
#include "engine/ui/PointerHandlers.h"

namespace pixora {

// A button that can tell whether it is held down (the focus marker follows a
// drag only while it is).
class MapFocusButton : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    bool BtnIsPressed() const { return pressed; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;

private:
    bool pressed = false;
};

} // namespace pixora
