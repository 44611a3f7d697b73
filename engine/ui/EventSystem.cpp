#include "engine/ui/EventSystem.h"

#include "engine/ui/Button.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/TreeOrder.h"

#include <algorithm>

namespace pixora {
namespace {

GameObject& SceneRoot() {
    return Engine::Current().Scenes().ActiveScene().Root();
}

// The nearest object, from `from` upwards, with a running component of kind H.
template <class H> GameObject* FindHandler(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent()) {
        for (Component* c : o->Components()) {
            // A disabled component does not stop the search: the walk goes on to the parent's
            // components.
            if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c))
                return o;
        }
    }
    return nullptr;
}

// Calls fn on every running component of kind H on the object. Walks by index:
// a handler may add components or destroy the object.
template <class H, class Fn> void Send(GameObject* target, Fn&& fn) {
    if (!target || target->IsDestroyed())
        return;
    for (size_t i = 0; i < target->Components().size(); ++i) {
        Component* c = target->Components()[i];
        if (auto* h = dynamic_cast<H*>(c); h && c->IsActiveAndEnabled())
            fn(*h);
    }
}

} // namespace

void EventSystem::PointerDown(Vector2 point, int id) {
    queue.push_back({Kind::Down, id, point, {}});
}
void EventSystem::PointerMove(Vector2 point, int id) {
    queue.push_back({Kind::Move, id, point, {}});
}
void EventSystem::PointerUp(Vector2 point, int id) {
    queue.push_back({Kind::Up, id, point, {}});
}
void EventSystem::Wheel(Vector2 point, Vector2 delta) {
    queue.push_back({Kind::Wheel, mousePointer, point, delta});
}
void EventSystem::TouchBegin(int finger, Vector2 point) {
    queue.push_back({Kind::TouchBegin, finger, point, {}});
}
void EventSystem::TouchMove(int finger, Vector2 point) {
    queue.push_back({Kind::TouchMove, finger, point, {}});
}
void EventSystem::TouchEnd(int finger, Vector2 point) {
    queue.push_back({Kind::TouchEnd, finger, point, {}});
}

void EventSystem::TextInput(std::string_view utf8) {
    Queued q{Kind::Text, 0, {}, {}};
    q.text = utf8;
    queue.push_back(std::move(q));
}

void EventSystem::KeyPress(Key key) {
    Queued q{Kind::Key, 0, {}, {}};
    q.key = key;
    queue.push_back(std::move(q));
}

Touch EventSystem::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount())
        return {};
    return touches[static_cast<size_t>(index)];
}

bool EventSystem::IsPointerOverUi() const {
    // Casts anew on each call from the last primary position, which stays where it was after a
    // finger lifts.
    return RaycastTopmost(pointerPosition) != nullptr;
}

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 point) const {
    std::vector<GameObject*> hits;
    Raycaster::Collect(SceneRoot(), point, hits);
    std::reverse(hits.begin(), hits.end());
    return hits;
}

GameObject* EventSystem::RaycastTopmost(Vector2 point) const {
    return Raycaster::Topmost(SceneRoot(), point);
}

void EventSystem::SetClipboardText(const std::string& value) {
    if (clipboard.set)
        clipboard.set(value);
    else
        memoryClipboard = value;
}

void EventSystem::SetPressListener(const void* owner, PressListener listener) {
    pressOwner = owner;
    pressListener = std::move(listener);
}

void EventSystem::ClearPressListener(const void* owner) {
    if (owner != pressOwner)
        return;
    pressOwner = nullptr;
    pressListener = nullptr;
}

void EventSystem::NotifyPress(Selectable& pressed) {
    // Copied: the listener may replace itself.
    if (PressListener listener = pressListener)
        listener(pressed);
}

void EventSystem::SetFocus(InputField* field) {
    InputField* old = focused.Get();
    if (old == field)
        return;
    // Assigned before FocusLost, so its handlers already see the new focus. If one of them calls
    // SetFocus again, that call wins, and the check below keeps this field from being told it
    // gained a focus it no longer has.
    focused = field;
    // A field that is being destroyed ends without an end-edit call: its
    // handlers would run in the middle of a teardown.
    if (old && !old->IsDestroyed())
        old->FocusLost();
    if (field && focused.Get() == field)
        field->FocusGained();
}

void EventSystem::Process() {
    freeKeys = 0;
    primaryPressed = false;
    primaryReleased = false;
    // An ended touch stays listed until the next Process, so game code gets one frame in which to
    // see the Ended phase.
    std::erase_if(touches, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (Touch& t : touches) {
        t.phase = Touch::Phase::Stationary;
        t.deltaPosition = {};
    }
    // Handlers may feed more input (a test, a script); that waits for the next frame.
    std::vector<Queued> batch = std::move(queue);
    queue.clear();
    for (Queued& q : batch)
        Dispatch(q);
}

// Drops the focus without a FocusLost call. The queue and the last pointer position are kept.
void EventSystem::Reset() {
    pointers.clear();
    touches.clear();
    fields.clear();
    focused.Reset();
    primaryFinger = -2;
    primaryHeld = false;
}

bool EventSystem::IsPrimary(int id) const {
    return id == mousePointer || id == primaryFinger;
}

EventSystem::PointerState* EventSystem::Pointer(int id) {
    for (PointerState& p : pointers) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

void EventSystem::Dispatch(Queued& q) {
    switch (q.kind) {
    case Kind::Down:
        HandleDown(q.id, q.point);
        break;
    case Kind::Move:
        HandleMove(q.id, q.point);
        break;
    case Kind::Up:
        HandleUp(q.id, q.point);
        break;
    case Kind::Wheel:
        HandleWheel(q.point, q.delta);
        break;
    case Kind::TouchBegin: {
        std::erase_if(touches, [&](const Touch& t) { return t.fingerId == q.id; });
        touches.push_back({q.id, q.point, {}, Touch::Phase::Began});
        if (primaryFinger == -2)
            primaryFinger = q.id;
        HandleDown(q.id, q.point);
        // Two fingers down make a pinch: none of its fingers clicks.
        if (touches.size() > 1)
            for (PointerState& p : pointers)
                if (p.id != mousePointer)
                    p.data.eligibleForClick = false;
        break;
    }
    case Kind::TouchMove:
        for (Touch& t : touches) {
            if (t.fingerId == q.id && t.phase != Touch::Phase::Ended) {
                t.deltaPosition += q.point - t.position;
                t.position = q.point;
                if (t.phase != Touch::Phase::Began)
                    t.phase = Touch::Phase::Moved;
            }
        }
        HandleMove(q.id, q.point);
        break;
    case Kind::TouchEnd:
        for (Touch& t : touches) {
            if (t.fingerId == q.id) {
                t.position = q.point;
                t.phase = Touch::Phase::Ended;
            }
        }
        HandleUp(q.id, q.point);
        if (primaryFinger == q.id)
            primaryFinger = -2;
        break;
    case Kind::Text:
        if (InputField* f = focused.Get())
            f->InsertText(q.text);
        break;
    case Kind::Key:
        HandleKey(q.key);
        break;
    }
}

void EventSystem::HandleDown(int id, Vector2 point) {
    std::erase_if(pointers, [id](const PointerState& p) { return p.id == id; });
    pointers.push_back({id, {}, {}, {}, {}});
    PointerState& state = pointers.back();
    PointerEventData& e = state.data;
    e.pointerId = id;
    e.position = point;
    e.pressPosition = point;
    e.hit = RaycastTopmost(point);
    e.pressHit = e.hit;
    state.pressHit = e.hit;
    e.eligibleForClick = true;
    if (IsPrimary(id)) {
        pointerPosition = point;
        primaryHeld = true;
        primaryPressed = true;
    }
    GameObject* downTarget = FindHandler<PointerDownHandler>(e.hit);
    GameObject* press = downTarget ? downTarget : FindHandler<PointerClickHandler>(e.hit);
    state.press = press;
    state.drag = FindHandler<DragHandler>(e.hit);
    e.pointerPress = press;
    e.pointerDrag = state.drag.Get();
    // Handlers below may change the pointer list: work on a copy from here.
    PointerEventData copy = e;
    // Pressing anything but the focused field ends its edit.
    if (InputField* f = focused.Get(); f && press != &f->Object())
        SetFocus(nullptr);
    Send<PointerDownHandler>(downTarget, [&](PointerDownHandler& h) { h.OnPointerDown(copy); });
}

void EventSystem::HandleMove(int id, Vector2 point) {
    if (IsPrimary(id))
        pointerPosition = point;
    PointerState* state = Pointer(id);
    if (!state)
        return;
    PointerEventData& e = state->data;
    e.delta = point - e.position;
    e.position = point;
    const bool pastSlop = Vector2::Distance(point, e.pressPosition) >= dragThreshold;
    // A press that moved past the slop is a swipe, never a click, whether or
    // not anything under it drags.
    if (pastSlop)
        e.eligibleForClick = false;
    GameObject* drag = state->drag.Get();
    if (!drag)
        return;
    if (!e.dragging && pastSlop) {
        e.dragging = true;
        PointerEventData copy = e;
        Send<DragHandler>(drag, [&](DragHandler& h) { h.OnBeginDrag(copy); });
        // A drag takes the pointer from the press target: no click follows.
        if (GameObject* press = state->press.Get(); press && press != drag) {
            Send<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(copy); });
            state->press.Reset();
            e.eligibleForClick = false;
        }
    }
    if (e.dragging) {
        PointerEventData copy = e;
        Send<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(copy); });
    }
}

void EventSystem::HandleUp(int id, Vector2 point) {
    HandleMove(id, point);
    if (IsPrimary(id)) {
        pointerPosition = point;
        primaryHeld = false;
        primaryReleased = true;
    }
    PointerState* found = Pointer(id);
    if (!found)
        return;
    PointerState state = *found;
    std::erase_if(pointers, [id](const PointerState& p) { return p.id == id; });
    PointerEventData e = state.data;
    e.hit = RaycastTopmost(point);
    e.pressHit = state.pressHit.Get();
    GameObject* press = state.press.Get();
    Send<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    GameObject* clickTarget = FindHandler<PointerClickHandler>(e.hit);
    if (press && e.eligibleForClick && clickTarget == press)
        Send<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    if (e.dragging)
        Send<DragHandler>(state.drag.Get(), [&](DragHandler& h) { h.OnEndDrag(e); });
}

void EventSystem::HandleWheel(Vector2 point, Vector2 delta) {
    // The wheel needs no press, so it uses fresh event data and leaves the pointer list alone.
    PointerEventData e;
    e.position = point;
    e.scrollDelta = delta;
    e.hit = RaycastTopmost(point);
    Send<ScrollHandler>(FindHandler<ScrollHandler>(e.hit), [&](ScrollHandler& h) { h.OnScroll(e); });
}

bool EventSystem::KeyPressedThisFrame(Key key) const {
    // Tests the bit that HandleKey set: a key of value 3 is stored as 8, and 8 >> 3 gives 1. Key
    // values must stay below 32 to fit the mask.
    return (freeKeys >> static_cast<unsigned>(key)) & 1u;
}

namespace {

// Whether the object closes what it is on: a close button, the "No" of a
// question, or the "Yes" (OK) of a message that has no "No".
bool ClosesItsCard(const GameObject& object) {
    if (object.Name() == "CloseButton" || object.Name() == "NoButton")
        return true;
    if (object.Name() != "YesButton" || !object.Parent())
        return false;
    const GameObject* no = object.Parent()->FindChild("NoButton");
    return !no || !no->ActiveInHierarchy();
}

// The last closing button in drawing order among the built, active objects:
// the one drawn on top. Lazy parts are not built for the search.
void FindCloseButton(GameObject& object, Button*& found) {
    if (!object.ActiveInHierarchy())
        return;
    if (ClosesItsCard(object)) {
        if (Button* button = object.GetComponent<Button>(); button && button->IsActiveAndEnabled())
            found = button;
    }
    for (GameObject* child : object.BuiltChildren())
        FindCloseButton(*child, found);
}

} // namespace

bool EventSystem::PressTopmostCloseButton() {
    Button* found = nullptr;
    FindCloseButton(SceneRoot(), found);
    if (!found || !found->Interactable())
        return false;
    found->Press();
    return true;
}

void EventSystem::HandleKey(Key key) {
    InputField* f = focused.Get();
    if (!f) {
        // Taken by a close button, Esc is not the game's key this frame.
        if (key == Key::Escape && PressTopmostCloseButton())
            return;
        freeKeys |= 1u << static_cast<unsigned>(key);
        return;
    }
    switch (key) {
    case Key::Backspace:
        f->Backspace();
        break;
    case Key::Delete:
        f->Delete();
        break;
    case Key::Left:
        f->MoveCaret(-1);
        break;
    case Key::Right:
        f->MoveCaret(1);
        break;
    case Key::Home:
        f->MoveCaretToStart();
        break;
    case Key::SelectAll:
        f->SelectAll();
        break;
    case Key::Copy:
        if (std::string copied = f->CopyText(); !copied.empty())
            SetClipboardText(copied);
        break;
    case Key::Cut:
        if (std::string cut = f->CutText(); !cut.empty())
            SetClipboardText(cut);
        break;
    case Key::Paste: {
        // One line: a pasted line break would end nothing and show as a box.
        std::string pasted = ClipboardText();
        std::replace(pasted.begin(), pasted.end(), '\n', ' ');
        std::erase(pasted, '\r');
        f->InsertText(pasted);
        break;
    }
    case Key::End:
        f->MoveCaretToEnd();
        break;
    case Key::Tab:
        FocusNext();
        break;
    case Key::Enter: {
        // Copied: a submit handler may edit or destroy the field.
        std::string submitted = f->GetText();
        f->onSubmit.Invoke(submitted);
        // A handler that moved the focus (or removed the field) already ended the edit.
        if (focused.Get() == f)
            SetFocus(nullptr);
        break;
    }
    case Key::Escape:
        SetFocus(nullptr);
        break;
    // A one-line field has no use for these; the letters arrive as text.
    case Key::Up:
    case Key::Down:
    case Key::W:
    case Key::A:
    case Key::S:
    case Key::D:
        break;
    }
}

void EventSystem::AddField(InputField& field) {
    fields.push_back(&field);
}

void EventSystem::RemoveField(InputField& field) {
    // Also sweeps out references whose field is already gone.
    std::erase_if(fields, [&](const Ref<InputField>& f) { return !f || f.Get() == &field; });
}

void EventSystem::FocusNext() {
    // Only enabled fields are listed, so Tab costs nothing on a map of cells.
    std::vector<InputField*> order;
    for (const Ref<InputField>& f : fields) {
        if (f && f->IsInteractable())
            order.push_back(f.Get());
    }
    if (order.empty())
        return;
    // The list is in the order of registration, which need not be the order in the tree, so it is
    // sorted on each Tab.
    std::sort(order.begin(), order.end(),
              [](InputField* a, InputField* b) { return TreeOrder::Before(a->Object(), b->Object()); });
    // The last field wraps to the first: with fields A, B and C, Tab goes from B to C and from C
    // to A. A focused field that is no longer interactable is not in the list, and Tab then also
    // goes to the first.
    auto it = std::find(order.begin(), order.end(), focused.Get());
    SetFocus((it == order.end() || it + 1 == order.end()) ? order.front() : *(it + 1));
}

} // namespace pixora
