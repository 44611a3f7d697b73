/*
 * Raycasts the pointer position against the interface; without an engine the hit list is empty, so
 * IsOnUi answers false.
 */
#include "ui/UiHelper.h"

#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"

namespace pixora {

std::vector<GameObject*> UiHelper::RaycastMouse() {
    if (!Engine::Exists())
        return {};
    EventSystem& events = Engine::Current().Events();
    return events.RaycastAll(events.PointerPosition());
}

bool UiHelper::IsOnUi() {
    for (GameObject* hit : RaycastMouse()) {
        if (hit)
            return true;
    }
    return false;
}

} // namespace pixora
