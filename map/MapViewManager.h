#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PointerHandlers.h"

namespace pixora {

class GameObject;
class ScrollView;
class Toggle;

// The camera of the map: it moves the grid (the scroll view's content) so a
// chosen cell comes to rest at one place on screen, zooms the grid (the wheel,
// a two-finger pinch, the zoom buttons) and switches between the locked view,
// which follows the avatar, and free scrolling, where the player drags the map.
//
// It sits on the grid's content, so a wheel turn anywhere over the map zooms.
// VisibleContentRect and VisibleCells say which part of the grid the mask
// shows; everything that only needs the cells in view asks them.
class MapViewManager : public Behaviour, public ScrollHandler {
public:
    // Where a centred cell comes to rest: its centre this far above the mask's
    // centre (or, with webGL, this far left of it).
    static constexpr float restAbove = 125.0f;
    static constexpr float restLeftWebGL = 40.0f;

    // --- Set in the scene. ---
    Ref<GameObject> MaskTransform;
    bool webGL = false;
    Ref<ScrollView> mScrollRect;
    // The range of the zoom controls and the change of one wheel step or button.
    float minZoom = 0.5f;
    float maxZoom = 2.0f;
    float zoomStep = 0.1f;
    // The free-scroll switch: it always shows whether the view scrolls
    // freely, whoever locked or freed it (a map build locks it).
    Ref<Toggle> freeScrollSwitch;

    // --- State. ---
    float animTime = 1.0f;
    bool Snap = false;
    Ref<GameObject> mScrollTransform;
    Ref<GameObject> mContent;

    // The newest view of the active scene, or nullptr.
    static MapViewManager* inst();

    // Moves the content so target's centre comes to rest at the view's point:
    // at once (snap) or over animTime seconds.
    void CenterOnItem(GameObject& target, bool snap, float animTime);
    // What CenterOnItem adds to the content's anchored position for target.
    Vector2 CentringOffset(const GameObject& target) const;
    // The world position of a widget's centre.
    static Vector2 GetWidgetWorldPoint(const GameObject& target);
    // Scales the content; in the locked view the avatar is placed again on
    // its cell (the view centres on it).
    void MapZoom(float size);
    float Zoom() const;
    // The zoom one step in (+1) or out (-1), within the zoom range.
    void ZoomBy(int steps);
    // Free scrolling on (the player drags the map, avatars hidden) or off.
    void MapScrollControl(bool state);
    bool FreeScrolling() const;

    // The part of the content the mask shows, in the content's local space.
    Rect VisibleContentRect() const;
    static Rect VisibleRect(const GameObject& content, const GameObject& mask);
    // The cells of the grid inside VisibleContentRect (empty without a grid).
    GridLayoutGroup::CellBlock VisibleCells() const;

    void OnScroll(PointerEventData& e) override;
    void Update() override;

protected:
    void OnAttached() override;
    void Awake() override;
    void OnEnable() override;

private:
    void Pinch();
    void ShowScrollState();
    void PlaceAvatarAgain();
    float Clamped(float zoom) const;

    bool enabledOnce = false;
    bool pinching = false;
    float pinchStartDistance = 0.0f;
    float pinchStartZoom = 1.0f;
};

} // namespace pixora
