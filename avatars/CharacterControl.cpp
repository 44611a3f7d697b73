#include "avatars/CharacterControl.h"

#include "avatars/CharacterManager.h"
#include "avatars/CharactersManager.h"
#include "avatars/JoystickController.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "map/MapViewManager.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"

namespace pixora {

WebSystem* CharacterControl::Web() const {
    return WebSystem::Existing();
}

int32_t CharacterControl::RowCount() const {
    const WebSystem* web = Web();
    return web ? web->loadedMap.mapX_size : 0;
}

int32_t CharacterControl::ColumnCount() const {
    const WebSystem* web = Web();
    return web ? web->loadedMap.mapY_size : 0;
}

Vector2 CharacterControl::JoystickVec() const {
    const JoystickController* joystick = joystickContr.Get();
    return joystick ? joystick->joystickVec : Vector2{};
}

// Rows stay within 1 .. rows - 1 and columns within 0 .. columns - 2 (the
// avatar stands on a cell's top-right corner, so the last column would put it
// on the map's edge); the target must be a cell of the built grid.
bool CharacterControl::CanStep(int32_t row, int32_t column, int32_t dRow, int32_t dColumn) const {
    if (dRow > 0 && !(row < RowCount() - 1))
        return false;
    if (dRow < 0 && !(row > 1))
        return false;
    if (dColumn > 0 && !(column < ColumnCount() - 2))
        return false;
    if (dColumn < 0 && !(column > 0))
        return false;
    const WebSystem* web = Web();
    return web && web->Cells().Contains(row + dRow, column + dColumn);
}

void CharacterControl::TargetXPosition(bool up) {
    int32_t d = up ? 1 : -1;
    if (CanStep(currentX, currentY, 0, d))
        currentY += d;
}

void CharacterControl::TargetYPosition(bool up) {
    int32_t d = up ? 1 : -1;
    if (CanStep(currentX, currentY, d, 0))
        currentX += d;
}

void CharacterControl::Apply(Step step) {
    CharacterManager* look = manager.Get();
    auto face = [look](CharacterSides side) {
        if (look)
            look->SetCharacterSide(side);
    };
    switch (step) {
    case Step::Right:
        TargetXPosition(true);
        face(CharacterSides::RightSide);
        break;
    case Step::Left:
        TargetXPosition(false);
        face(CharacterSides::LeftSide);
        break;
    case Step::Up:
        TargetYPosition(false);
        face(CharacterSides::BackSide);
        break;
    case Step::Down:
        TargetYPosition(true);
        face(CharacterSides::FrontSide);
        break;
    case Step::None:
        break;
    }
}

void CharacterControl::MoveCharacter() {
    if (!manager)
        return;
    // Horizontal wins over vertical.
    Vector2 v = JoystickVec();
    Step step = Step::None;
    if (v.x > axisThreshold)
        step = Step::Right;
    else if (v.x < -axisThreshold)
        step = Step::Left;
    else if (v.y > axisThreshold)
        step = Step::Up;
    else if (v.y < -axisThreshold)
        step = Step::Down;
    Apply(step);
    AfterStep();
}

// A button step tweens to the corner of the cell it begins on, as a joystick
// step does: a target left from an earlier joystick step would put the
// avatar on a cell it no longer stands on.
void CharacterControl::MoveBtnCharacter(std::string_view side) {
    OnMoveObjectsState(false);
    if (WebSystem* web = Web())
        if (MapBlock* from = web->GetPixelData(currentX, currentY))
            targetPixel = from;
    if (side == "back")
        Apply(Step::Down);
    else if (side == "front")
        Apply(Step::Up);
    else if (side == "right")
        Apply(Step::Right);
    else if (side == "left")
        Apply(Step::Left);
    // Without a stored target there is no tween whose end brings the joystick
    // back: it comes back after the same lock instead of staying hidden.
    bool tweens = static_cast<bool>(targetPixel);
    AfterStep();
    if (!tweens)
        StartRoutine(StepLock());
}

// The tween goes to the corner of the cell the step began on (read before the
// view moves); the view then brings the new cell to where that cell was.
void CharacterControl::AfterStep() {
    if (MapBlock* from = targetPixel.Get())
        MoveToTarget(TargetSection(*from), false, true);
    MapBlock* cell = GetPixelData();
    MapViewManager* view = MapViewManager::inst();
    if (cell && view)
        view->CenterOnItem(cell->Object(), false, playerSpeed - centringHeadStart);
}

MapBlock* CharacterControl::GetPixelData() {
    WebSystem* web = Web();
    if (!web)
        return nullptr;
    web->SyncData();
    return web->GetPixelData(currentX, currentY);
}

Vector2 CharacterControl::TargetSection(const MapBlock& pixel, int32_t mapXSize, int32_t mapYSize) {
    PixelSections corners = pixel.posSections();
    if (pixel.x == mapXSize && pixel.y == mapYSize)
        return corners.BottomLeft;
    if (pixel.x == 0 && pixel.y == 0)
        return corners.BottomRight;
    if (pixel.x == mapXSize)
        return corners.BottomRight;
    return corners.TopRight;
}

Vector2 CharacterControl::TargetSection(const MapBlock& pixel) const {
    return TargetSection(pixel, RowCount(), ColumnCount());
}

void CharacterControl::MoveToTarget(Vector2 target, bool snap, bool animated) {
    GameObject& avatar = Object();
    if (snap) {
        avatar.Transform().SetPosition({target.x, target.y, 0.0f});
    }
    if (!animated)
        return;
    targetEntered = true;
    if (!OutOfMap())
        if (CharacterManager* look = manager.Get())
            look->SetAnimState(true);
    Tween::MovePosition(avatar, target.x, target.y, playerSpeed);
    StartRoutine(StepLock());
}

// The lock ends after stepLock whatever the tween's length.
Routine CharacterControl::StepLock() {
    co_await WaitSeconds(stepLock);
    if (CharacterManager* look = manager.Get())
        look->SetAnimState(false);
    targetEntered = false;
    OnMoveObjectsState(true);
}

bool CharacterControl::OutOfMap() const {
    Vector2 v = JoystickVec();
    return (v.x > 0 && !CanStep(currentX, currentY, 0, 1)) ||
           (v.x < 0 && !CanStep(currentX, currentY, 0, -1)) ||
           (v.y > 0 && !CanStep(currentX, currentY, -1, 0)) ||
           (v.y < 0 && !CanStep(currentX, currentY, 1, 0));
}

void CharacterControl::OnMoveObjectsState(bool state) {
    JoystickController* joystick = joystickContr.Get();
    if (!joystick)
        return;
    for (const Ref<GameObject>& part : {joystick->joystick, joystick->joystickBg})
        if (GameObject* object = part.Get())
            object->SetActive(state);
}

void CharacterControl::StartPosition(bool sync, int32_t x, int32_t y) {
    WebSystem* web = Web();
    MapBlock* cell = web ? web->GetPixelData(x, y) : nullptr;
    if (!cell)
        return;
    currentX = cell->x;
    currentY = cell->y;
    placed = true;
    if (sync)
        web->SyncData();
    double wait = 1.0;
    if (MapViewManager* view = MapViewManager::inst()) {
        view->CenterOnItem(cell->Object(), false, 1.0f);
        wait = view->animTime;
    }
    StartRoutine(StartPositionTime(wait, true, cell));
}

// Every avatar layer is hidden while the view travels to the new cell; a
// second placement meanwhile runs its own routine, and each shows the layers
// at its end.
Routine CharacterControl::StartPositionTime(double waitTime, bool snap, Ref<MapBlock> cell) {
    if (CharactersManager* layers = CharactersManager::instance())
        layers->CharacterState(false);
    co_await WaitSeconds(waitTime);
    if (MapBlock* target = cell.Get())
        MoveToTarget(TargetSection(*target), snap, false);
    if (CharactersManager* layers = CharactersManager::instance())
        layers->CharacterState(true);
}

void CharacterControl::Update() {
    if (keyboardSteps)
        KeyboardStep();
}

// Arrow keys and W, A, S, D step like the direction buttons, at most once a
// lock period, so a held key (which repeats) walks at the joystick's pace.
void CharacterControl::KeyboardStep() {
    const EventSystem& events = Engine::Current().Events();
    auto pressed = [&events](Key a, Key b) {
        return events.KeyPressedThisFrame(a) || events.KeyPressedThisFrame(b);
    };
    std::string_view side;
    if (pressed(Key::Up, Key::W))
        side = "front";
    else if (pressed(Key::Down, Key::S))
        side = "back";
    else if (pressed(Key::Left, Key::A))
        side = "left";
    else if (pressed(Key::Right, Key::D))
        side = "right";
    if (side.empty())
        return;
    double now = Engine::Current().GetClock().Time();
    if (keyStepAt >= 0.0 && now - keyStepAt < stepLock)
        return;
    keyStepAt = now;
    MoveBtnCharacter(side);
}

} // namespace pixora
