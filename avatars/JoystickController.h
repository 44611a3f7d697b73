#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/PointerHandlers.h"

#include <functional>
#include <string>

namespace pixora {

class CharacterControl;
class GameObject;

// The on-screen joystick. It sits on the joystick's background, whose centre
// is the anchor: a drag moves the knob (and an inner ring that trails it)
// towards the finger within the joystick's radius and gives the unit
// direction that the avatar steps in, once a fixed step while the step lock is
// free. Releasing it makes one last step in the last direction.
class JoystickController : public Behaviour,
                           public PointerDownHandler,
                           public DragHandler,
                           public PointerUpHandler {
public:
    // The inner ring stays this much closer to the anchor than the knob.
    static constexpr float ringLag = 20.0f;

    // --- Set in the scene. ---
    Ref<GameObject> joystick;
    Ref<GameObject> joystickCenterBg;
    Ref<GameObject> joystickBg;
    Ref<CharacterControl> character;
    float joystickOutline = 4.0f;
    // The screen's aspect name ("16:9", ...); the shared UI's by default.
    std::function<std::string()> aspectRatio;

    // --- State. ---
    Vector2 joystickVec;
    Vector2 joystickTouchPos;
    Vector2 joystickOriginalPos;
    Vector2 joystickCenterBgPos;
    float joystickRadius = 0.0f;

    // Takes the rest positions and the radius, then the divisor for the next
    // time from the screen's aspect.
    void SetData();
    void PointerDown();
    // The pointer at a screen point.
    void Drag(Vector2 point);
    void PointerUp();
    // One step when the lock is free and the direction is near an axis.
    void CharacterMove();

    void Start() override;
    void FixedUpdate() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

private:
    std::string Aspect() const;
};

} // namespace pixora
