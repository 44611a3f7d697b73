#pragma once

#include "engine/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Key.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Touch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class GameObject;
class InputField;
class Selectable;
class Scene;

// Input from the front ends, and its dispatch to widgets. The window and the
// headless driver both feed it with the plain calls below (canvas units, origin
// bottom-left, y up); the events are queued and dispatched in the frame's Input
// pass, in order.
//
// Hits: the topmost (last drawn) active raycast target under the point, inside
// every mask above it. The press goes to the nearest press handler from the hit
// upwards; a release over the same object clicks it; moving dragThreshold
// units (the touch slop) cancels the click and starts a drag on the nearest
// drag handler. A finger that takes part in a pinch (two fingers down at
// once) never clicks either.
// Keyboard input goes to the focused input field. Esc with no field focused
// presses the topmost shown closing button (an interactable Button named
// "CloseButton", the "NoButton" of a question, or the "YesButton" of a
// message without one), so it closes the topmost popup or menu as a tap
// would.
class EventSystem {
public:
    static constexpr int mousePointer = -1;
    static constexpr float dragThreshold = 10.0f;

    // --- Feeding input (any time; dispatched in the next Input pass). ---
    void PointerDown(Vector2 point, int pointerId = mousePointer);
    void PointerMove(Vector2 point, int pointerId = mousePointer);
    void PointerUp(Vector2 point, int pointerId = mousePointer);
    void Wheel(Vector2 point, Vector2 delta);
    // Fingers: tracked as touches and also act as pointers with their id.
    void TouchBegin(int fingerId, Vector2 point);
    void TouchMove(int fingerId, Vector2 point);
    void TouchEnd(int fingerId, Vector2 point);
    void TextInput(std::string_view utf8);
    void KeyPress(Key key);

    // --- Queries for game code (state as of this frame's Input pass). ---
    int TouchCount() const { return static_cast<int>(touches.size()); }
    Touch GetTouch(int index) const;
    // The primary pointer: the mouse, or the first finger.
    Vector2 PointerPosition() const { return pointerPosition; }
    bool PrimaryPointerHeld() const { return primaryHeld; }
    bool PrimaryPointerPressedThisFrame() const { return primaryPressed; }
    bool PrimaryPointerReleasedThisFrame() const { return primaryReleased; }
    // True when an interface element (a raycast target) is under the primary pointer.
    bool IsPointerOverUi() const;
    // Whether a key reached no input field in this frame's Input pass (the
    // game's own keys: arrows and W, A, S, D step the avatar on the desktop).
    bool KeyPressedThisFrame(Key key) const;
    // Every raycast target under a point, topmost first.
    std::vector<GameObject*> RaycastAll(Vector2 point) const;
    GameObject* RaycastTopmost(Vector2 point) const;
    // The canvas fills the screen, so a screen point is a world point; depth is kept.
    Vector3 ScreenToWorldPoint(Vector3 screen) const { return screen; }

    // One listener hears every press of a button or toggle that reacts (the
    // scene's click sound for controls made at any time). owner names who
    // set it, so that only that owner's clear removes it.
    using PressListener = std::function<void(Selectable& pressed)>;
    void SetPressListener(const void* owner, PressListener listener);
    void ClearPressListener(const void* owner);
    // Controls call this when pressed.
    void NotifyPress(Selectable& pressed);

    // The clipboard the editing keys use: the platform's when the window
    // sets it, else one kept in memory (headless).
    struct Clipboard {
        std::function<std::string()> get;
        std::function<void(const std::string&)> set;
    };
    void SetClipboard(Clipboard platform) { clipboard = std::move(platform); }
    std::string ClipboardText() const { return clipboard.get ? clipboard.get() : memoryClipboard; }
    void SetClipboardText(const std::string& value);

    // Keyboard focus.
    InputField* Focused() const { return focused.Get(); }
    void SetFocus(InputField* field);

    // --- Engine side. ---
    // Dispatches the queued input (the Input pass).
    void Process();
    // Forgets presses, drags and focus (scene change).
    void Reset();
    // Enabled input fields, for Tab (InputField registers itself).
    void AddField(InputField& field);
    void RemoveField(InputField& field);

private:
    enum class Kind { Down, Move, Up, Wheel, TouchBegin, TouchMove, TouchEnd, Text, Key };
    struct Queued {
        Kind kind;
        int id;
        Vector2 point;
        Vector2 delta;
        Key key = Key::Enter;
        std::string text;
    };
    struct PointerState {
        int id;
        PointerEventData data;
        Ref<GameObject> press;
        Ref<GameObject> drag;
        Ref<GameObject> pressHit;
    };

    void Dispatch(Queued& q);
    void HandleDown(int id, Vector2 point);
    void HandleMove(int id, Vector2 point);
    void HandleUp(int id, Vector2 point);
    void HandleWheel(Vector2 point, Vector2 delta);
    void HandleKey(Key key);
    bool PressTopmostCloseButton();
    PointerState* Pointer(int id);
    void FocusNext();
    bool IsPrimary(int id) const;

    std::vector<Queued> queue;
    std::vector<PointerState> pointers;
    std::vector<Touch> touches;
    std::vector<Ref<InputField>> fields;
    Ref<InputField> focused;
    Vector2 pointerPosition;
    int primaryFinger = -2; // the finger acting as primary pointer, if any
    bool primaryHeld = false;
    Clipboard clipboard;
    std::string memoryClipboard;
    const void* pressOwner = nullptr;
    PressListener pressListener;
    bool primaryPressed = false;
    bool primaryReleased = false;
    // Keys of this frame that no input field took, one bit per Key value.
    uint32_t freeKeys = 0;
};

} // namespace pixora
