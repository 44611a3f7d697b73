/*
 * Moves and scales the scroll view's content under the mask, and reads zoom and visible area back
 * from the transforms instead of keeping copies. A wheel turn goes through ZoomBy to MapZoom,
 * which places the avatar again in the locked view; a pinch writes the scale itself each frame and
 * calls MapZoom once at its end. Locked or free is the scroll view's own enabled flag, set by
 * MapScrollControl and copied to the switch in Update.
 */
#include "map/MapViewManager.h"

#include "avatars/CharacterControl.h"
#include "avatars/CharactersManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "map/WebSystem.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace pixora {
namespace {

GameObject* ContentOf(const Ref<ScrollView>& view) {
    ScrollView* scroll = view.Get();
    return scroll ? scroll->content.Get() : nullptr;
}

} // namespace

MapViewManager* MapViewManager::inst() {
    if (!Engine::Exists())
        return nullptr;
    // The cast relies on OnAttached having registered a MapViewManager under this same typeid.
    return static_cast<MapViewManager*>(
        Engine::Current().Scenes().ActiveScene().RegisteredSingleton(typeid(MapViewManager)));
}

// The newest view is the one every other class reaches.
void MapViewManager::OnAttached() {
    if (Scene* scene = Object().OwnerScene())
        scene->RegisterSingleton(typeid(MapViewManager), this);
}

void MapViewManager::Awake() {
    if (ScrollView* scroll = mScrollRect.Get())
        mScrollTransform = &scroll->Object();
    mContent = ContentOf(mScrollRect);
}

// The view starts locked: the player cannot drag the map, it moves only by centring.
void MapViewManager::OnEnable() {
    // Awake may have run without a scroll view or its content, so a reference that is still empty
    // is looked up again at each enable.
    if (!mScrollTransform && mScrollRect)
        mScrollTransform = &mScrollRect->Object();
    if (!mContent)
        mContent = ContentOf(mScrollRect);
    // The lock belongs to the first enable; a view disabled and enabled again keeps the scroll
    // state it had.
    if (enabledOnce)
        return;
    enabledOnce = true;
    if (ScrollView* scroll = mScrollRect.Get())
        scroll->SetEnabled(false);
}

Vector2 MapViewManager::GetWidgetWorldPoint(const GameObject& target) {
    return target.Transform().WorldCenter();
}

Vector2 MapViewManager::CentringOffset(const GameObject& target) const {
    const GameObject* space = mScrollTransform.Get();
    const GameObject* mask = MaskTransform.Get();
    const ScrollView* scroll = mScrollRect.Get();
    if (!space || !mask || !scroll)
        return {};
    Vector2 c = space->Transform().InverseTransformPoint(GetWidgetWorldPoint(target));
    Vector2 m = space->Transform().InverseTransformPoint(GetWidgetWorldPoint(*mask));
    // With the mask's centre at (0, 0) and a cell at (30, 40), the offset is (-30, 85) and the
    // cell comes to rest at (0, 125). With webGL it is (-70, -40), for a rest at (-40, 0). An axis
    // the scroll view does not scroll gets 0.
    float dx = scroll->horizontal ? m.x - (webGL ? c.x + restLeftWebGL : c.x) : 0.0f;
    float dy = scroll->vertical ? m.y - (webGL ? c.y : c.y - restAbove) : 0.0f;
    return {dx, dy};
}

// A centring does not stop one still running: both move the content.
void MapViewManager::CenterOnItem(GameObject& target, bool snap, float time) {
    animTime = time;
    Snap = snap;
    GameObject* content = mContent.Get();
    if (!content)
        return;
    // The end point is worked out once, from where content and target are now; a zoom during the
    // tween does not correct it.
    Vector2 to = content->Transform().AnchoredPosition() + CentringOffset(target);
    if (Snap)
        content->Transform().SetAnchoredPosition(to);
    else
        Tween::MoveAnchoredPosition(*content, to.x, to.y, std::max(0.0f, animTime));
}

// The x scale stands for both axes because MapZoom and Pinch write the same value to each.
float MapViewManager::Zoom() const {
    const GameObject* content = mContent.Get();
    return content ? content->Transform().LocalScale().x : 1.0f;
}

float MapViewManager::Clamped(float zoom) const {
    // std::clamp is undefined when its low bound exceeds its high one, so limits set the wrong way
    // round are put in order first.
    return std::clamp(zoom, std::min(minZoom, maxZoom), std::max(minZoom, maxZoom));
}

// The avatar is placed again on the cell it stands on; only an avatar not
// placed yet takes the map's start position (a stored one, or a random cell).
void MapViewManager::PlaceAvatarAgain() {
    CharacterControl* avatar = CharacterControl::Existing();
    WebSystem* web = WebSystem::Existing();
    if (avatar && web && avatar->Placed() && web->GetPixelData(avatar->currentX, avatar->currentY)) {
        avatar->StartPosition(false, avatar->currentX, avatar->currentY);
        return;
    }
    if (web)
        web->UserStartPosition();
}

// Takes size as given, so a caller that needs the zoom range clamps first, as ZoomBy does. The
// scale is set before the avatar is placed because the centring measures where its cell lies at
// the new scale.
void MapViewManager::MapZoom(float size) {
    if (GameObject* content = mContent.Get())
        content->Transform().SetLocalScale({size, size});
    if (!FreeScrolling())
        PlaceAvatarAgain();
}

// From 1.04 with a step of 0.1, one step in gives 1.14, which rounds to 1.1. zoomStep is a divisor
// and must not be 0.
void MapViewManager::ZoomBy(int steps) {
    // Rounded to the step, so a run of steps lands on the same zooms both ways.
    float zoom = std::round((Zoom() + static_cast<float>(steps) * zoomStep) / zoomStep) * zoomStep;
    MapZoom(Clamped(zoom));
}

bool MapViewManager::FreeScrolling() const {
    const ScrollView* scroll = mScrollRect.Get();
    return scroll && scroll->Enabled();
}

// The enabled flag is set first because ShowScrollState reads it back through FreeScrolling.
void MapViewManager::MapScrollControl(bool state) {
    if (ScrollView* scroll = mScrollRect.Get())
        scroll->SetEnabled(state);
    if (CharactersManager* layers = CharactersManager::instance())
        layers->CharacterState(!state);
    if (!state)
        PlaceAvatarAgain();
    ShowScrollState();
}

Rect MapViewManager::VisibleContentRect() const {
    const GameObject* content = mContent.Get();
    const GameObject* mask = MaskTransform.Get();
    if (!content || !mask)
        return {};
    return VisibleRect(*content, *mask);
}

Rect MapViewManager::VisibleRect(const GameObject& content, const GameObject& mask) {
    Rect world = mask.Transform().WorldRect();
    // The two corners are ordered per axis because a negative scale would swap them. With the
    // content at zoom 2 and no other scaling, a mask 400 wide covers 200 units of content.
    Vector2 a = content.Transform().InverseTransformPoint(world.Min());
    Vector2 b = content.Transform().InverseTransformPoint(world.Max());
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

GridLayoutGroup::CellBlock MapViewManager::VisibleCells() const {
    GameObject* content = mContent.Get();
    const GridLayoutGroup* grid = content ? content->GetComponent<GridLayoutGroup>() : nullptr;
    if (!grid)
        return {};
    return grid->CellRange(VisibleContentRect());
}

void MapViewManager::OnScroll(PointerEventData& e) {
    // The sign alone counts: a delta of 3 is still one step, and a purely sideways turn does
    // nothing.
    if (e.scrollDelta.y > 0)
        ZoomBy(1);
    else if (e.scrollDelta.y < 0)
        ZoomBy(-1);
}

void MapViewManager::Update() {
    Pinch();
    ShowScrollState();
}

void MapViewManager::ShowScrollState() {
    Toggle* toggle = freeScrollSwitch.Get();
    // This runs every frame, so it writes on a difference alone, and without notifying, so that
    // the correction does not pass for a press by the player.
    if (toggle && toggle->IsOn() != FreeScrolling())
        toggle->SetIsOnWithoutNotify(FreeScrolling());
}

// Two fingers over the map scale the grid by how far apart they move; the
// zoom is applied whole (and the avatar placed again) when they lift.
void MapViewManager::Pinch() {
    const EventSystem& events = Engine::Current().Events();
    const GameObject* mask = MaskTransform.Get();
    // A third finger ends the pinch just as a lifted one does.
    if (events.TouchCount() != 2 || !mask) {
        if (pinching) {
            pinching = false;
            MapZoom(Zoom());
        }
        return;
    }
    Touch a = events.GetTouch(0);
    Touch b = events.GetTouch(1);
    Vector2 apart = a.position - b.position;
    float distance = std::sqrt(apart.x * apart.x + apart.y * apart.y);
    if (!pinching) {
        Rect area = mask->Transform().WorldRect();
        // Both fingers must start inside the mask but may leave it later. Refusing a distance of 0
        // here keeps the division by pinchStartDistance below valid.
        if (!area.Contains(a.position) || !area.Contains(b.position) || distance <= 0.0f)
            return;
        pinching = true;
        pinchStartDistance = distance;
        pinchStartZoom = Zoom();
        return;
    }
    if (GameObject* content = mContent.Get()) {
        // Measured against the start of the pinch, not the last frame, so errors do not add up.
        // From zoom 1 at 200 apart, 300 apart gives 1.5; 600 gives 3, held at 2 by the default
        // range, and going back to 300 gives 1.5 again.
        float zoom = Clamped(pinchStartZoom * distance / pinchStartDistance);
        content->Transform().SetLocalScale({zoom, zoom});
    }
}

} // namespace pixora
