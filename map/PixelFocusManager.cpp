#include "map/PixelFocusManager.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "map/MapFocusButton.h"

#include <cmath>

namespace pixora {

void PixelFocusManager::PixelFocusMapState(bool state) {
    active = false;
    if (GameObject* marker = mapFocus.Get())
        marker->SetActive(state);
    if (MapFocusButton* button = mapFocusBtn.Get())
        button->Object().SetActive(state);
}

// On a phone the drag needs the button held and exactly two fingers down; on
// the desktop the button held and the primary mouse button down.
bool PixelFocusManager::ScreenPoint(Vector3& point) const {
    const MapFocusButton* button = mapFocusBtn.Get();
    if (!button || !button->BtnIsPressed())
        return false;
    const EventSystem& events = Engine::Current().Events();
    if (application && application->IsMobilePlatform()) {
        if (events.TouchCount() != 2)
            return false;
        Vector2 first = events.GetTouch(0).position;
        point = {first.x, first.y, 0.0f};
        return true;
    }
    if (!events.PrimaryPointerHeld())
        return false;
    Vector2 mouse = events.PointerPosition();
    point = {mouse.x, mouse.y, 0.0f};
    return true;
}

void PixelFocusManager::Update() {
    if (!active)
        return;
    Vector3 screen;
    GameObject* marker = mapFocus.Get();
    if (!marker || !ScreenPoint(screen))
        return;
    const EventSystem& events = Engine::Current().Events();
    target = events.ScreenToWorldPoint(screen);
    // From the screen point towards the target by at most speed x the frame time.
    float step = speed * static_cast<float>(Engine::Current().GetClock().DeltaTime());
    Vector3 to{target.x - screen.x, target.y - screen.y, target.z - screen.z};
    float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    Vector3 at = screen;
    if (length <= step || length <= 0.0f)
        at = target;
    else
        at = {screen.x + to.x / length * step, screen.y + to.y / length * step,
              screen.z + to.z / length * step};
    marker->Transform().SetPosition(at);
}

} // namespace pixora
