#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "engine/math/Vector3.h"

namespace pixora {

class Application;
class GameObject;
class MapFocusButton;

// The focus on the pixel the player is mining on this map: a marker where
// the view brings that pixel and a button that takes the view back to it,
// both shown from the first sync that reports the pixel until the report
// ends. While `active`, holding the button drags the marker towards the
// pointer (two fingers on a phone).
class PixelFocusManager : public SceneSingleton<PixelFocusManager> {
public:
    // --- Set in the scene. ---
    bool active = false;
    float speed = 1.5f;
    Ref<GameObject> mapFocus;
    Ref<MapFocusButton> mapFocusBtn;
    // The platform decides between touches and the mouse.
    const Application* application = nullptr;

    // --- State. ---
    Vector3 target;

    // Shows (true) or hides (false) the marker and the button; the drag stops.
    void PixelFocusMapState(bool state);

    void Update() override;

private:
    bool ScreenPoint(Vector3& point) const;
};

} // namespace pixora
