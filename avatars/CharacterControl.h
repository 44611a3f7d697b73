#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "engine/math/Vector2.h"

#include <cstdint>
#include <string_view>

namespace pixora {

class CharacterManager;
class JoystickController;
class MapBlock;
class WebSystem;

// The own avatar's place on the grid and its steps. A step moves the row
// (currentX) or the column (currentY) by one, turns the avatar, tweens it to a
// corner of the cell where the step began and re-centres the map on the new
// cell, so the grid slides under an avatar that stays at one place on screen.
// Every step reports the position through the map sync.
//
// A step stays on the grid: the row runs from 1 to the last row, the column
// from 0 to the last column but one, and a step onto a coordinate that holds
// no cell (a map still loading, a short map string) is refused.
//
// The component sits on the avatar's root object, which it moves; the
// avatar's look is a child layer that the map may hide without stopping the
// avatar's routines.
class CharacterControl : public SceneSingleton<CharacterControl> {
public:
    // A joystick step is refused until this long after the previous one began.
    static constexpr double stepLock = 0.5;
    // The view's re-centring after a step takes playerSpeed less this.
    static constexpr float centringHeadStart = 1.8f;
    // Joystick components beyond this pick a direction (cos 29.5 degrees).
    static constexpr float axisThreshold = 0.87f;

    // --- Set in the scene. ---
    Ref<JoystickController> joystickContr;
    Ref<CharacterManager> manager;
    // Seconds of one step's tween.
    float playerSpeed = 2.3f;
    // The arrow keys and W, A, S, D step too (the desktop).
    bool keyboardSteps = true;

    // --- State. ---
    Ref<MapBlock> targetPixel;
    int32_t currentX = 0; // row; 0 until first placed
    int32_t currentY = 0; // column; 0 until first placed
    bool targetEntered = false;

    // One joystick step in the joystick's direction.
    void MoveCharacter();
    // One step by a direction button (or key): "back" (down the screen),
    // "front" (up), "right" or "left"; any other text changes no coordinate.
    void MoveBtnCharacter(std::string_view side);
    // Places the avatar on the cell at row x, column y (nothing without such a
    // cell); sync also reports the position at once.
    void StartPosition(bool sync, int32_t x, int32_t y);
    // Sends a map sync, then returns the cell the avatar stands on, or nullptr.
    MapBlock* GetPixelData();
    // A column step right (up) or left; a row step down (up) or up.
    void TargetXPosition(bool up);
    void TargetYPosition(bool up);
    // The world point of a cell where an avatar stands on it.
    static Vector2 TargetSection(const MapBlock& pixel, int32_t mapXSize, int32_t mapYSize);
    Vector2 TargetSection(const MapBlock& pixel) const;
    // Puts the avatar at target at once (snap) or tweens it there (animated).
    void MoveToTarget(Vector2 target, bool snap, bool animated);
    // Whether the joystick pushes towards an edge the avatar cannot step over.
    bool OutOfMap() const;
    // Shows or hides the joystick.
    void OnMoveObjectsState(bool state);

    // Whether the avatar has been placed on a cell since the scene started.
    bool Placed() const { return placed; }

    // Whether a step from (row, column) by (dRow, dColumn) lands on a cell of
    // the grid within the step bounds.
    bool CanStep(int32_t row, int32_t column, int32_t dRow, int32_t dColumn) const;

    void Update() override;

private:
    enum class Step { None, Down, Up, Right, Left };
    void Apply(Step step);
    void AfterStep();
    void KeyboardStep();
    Vector2 JoystickVec() const;
    int32_t RowCount() const;
    int32_t ColumnCount() const;
    WebSystem* Web() const;
    Routine StepLock();
    Routine StartPositionTime(double waitTime, bool snap, Ref<MapBlock> cell);

    double keyStepAt = -1.0;
    bool placed = false;
};

} // namespace pixora
