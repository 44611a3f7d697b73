/*
 * Turns a drag into a unit direction and feeds it to CharacterControl as single steps. A press
 * measures the anchor and the radius, each drag recomputes joystickVec and moves the knob and
 * ring, and FixedUpdate keeps asking for a step while the direction holds. The avatar's
 * targetEntered flag, which its step routine clears, sets the pace.
 */
#include "avatars/JoystickController.h"

#include "avatars/CharacterControl.h"
#include "engine/GameObject.h"
#include "mining/MapBlock.h"
#include "ui/UiUtils.h"

#include <cmath>

namespace pixora {
namespace {

Vector2 PositionOf(const Ref<GameObject>& object) {
    const GameObject* o = object.Get();
    if (!o)
        return {};
    Vector3 p = o->Transform().Position();
    return {p.x, p.y};
}

void MoveTo(const Ref<GameObject>& object, Vector2 at) {
    if (GameObject* o = object.Get())
        o->Transform().SetPosition({at.x, at.y, 0.0f});
}

} // namespace

std::string JoystickController::Aspect() const {
    if (aspectRatio)
        return aspectRatio();
    const UiUtils* ui = UiUtils::Instance();
    return ui ? ui->AspectRatio() : std::string();
}

void JoystickController::Start() {
    SetData();
}

// The radius uses the divisor left by the previous call (4 the first time);
// the aspect then sets the divisor of every later press.
void JoystickController::SetData() {
    joystickOriginalPos = PositionOf(joystickBg);
    joystickCenterBgPos = PositionOf(joystickCenterBg);
    const GameObject* background = joystickBg.Get();
    float height = background ? background->Transform().Size().y : 0.0f;
    // With a height of 280 and the default divisor the radius is 70 at Start; a later press gives
    // 100, or about 47 on a 16:9 or 16:10 screen.
    joystickRadius = height / joystickOutline;
    std::string aspect = Aspect();
    joystickOutline = (aspect == "16:10" || aspect == "16:9") ? 6.0f : 2.8f;
}

void JoystickController::PointerDown() {
    SetData();
    joystickTouchPos = PositionOf(joystickBg);
}

void JoystickController::Drag(Vector2 point) {
    Vector2 offset = point - joystickTouchPos;
    float d = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    joystickVec = d > 0.0f ? Vector2{offset.x / d, offset.y / d} : Vector2{};
    // With a radius of 100, a finger 150 to the right puts the knob at 100 and the ring at 80.
    float reach = d < joystickRadius ? d : joystickRadius;
    MoveTo(joystick, joystickTouchPos + joystickVec * reach);
    MoveTo(joystickCenterBg, joystickTouchPos + joystickVec * (reach - ringLag));
}

void JoystickController::PointerUp() {
    // Comes before the reset because MoveCharacter reads joystickVec; cleared first, the release
    // would make no step.
    CharacterMove();
    joystickVec = {};
    MoveTo(joystick, joystickOriginalPos);
    MoveTo(joystickCenterBg, joystickCenterBgPos);
}

void JoystickController::CharacterMove() {
    CharacterControl* avatar = character.Get();
    if (!avatar || avatar->targetEntered)
        return;
    const float t = CharacterControl::axisThreshold;
    if (!(joystickVec.x > t || joystickVec.x < -t || joystickVec.y > t || joystickVec.y < -t))
        return;
    // Must precede MoveCharacter, which changes the coordinates: the tween aims at the cell the
    // step began on.
    avatar->targetPixel = avatar->GetPixelData();
    avatar->MoveCharacter();
}

void JoystickController::FixedUpdate() {
    CharacterMove();
}

void JoystickController::OnPointerDown(PointerEventData& e) {
    (void)e;
    PointerDown();
}

void JoystickController::OnDrag(PointerEventData& e) {
    Drag(e.position);
}

void JoystickController::OnPointerUp(PointerEventData& e) {
    (void)e;
    PointerUp();
}

} // namespace pixora
