#include "engine/ui/ScrollView.h"

#include "engine/GameObject.h"

#include <algorithm>

namespace pixora {

GameObject& ScrollView::ViewportObject() const {
    GameObject* v = viewport.Get();
    return v ? *v : Object();
}

void ScrollView::Scroll(Vector2 worldDelta) {
    GameObject* c = content.Get();
    if (!c || !IsActiveAndEnabled())
        return;
    if (!horizontal)
        worldDelta.x = 0;
    if (!vertical)
        worldDelta.y = 0;
    // The drag is in world units; the content moves in its parent's units.
    Vector2 delta = worldDelta;
    if (GameObject* p = c->Parent())
        delta = p->Transform().WorldToLocalMatrix().ApplyVector(worldDelta);
    RectTransform& rect = c->Transform();
    rect.SetAnchoredPosition(rect.AnchoredPosition() + delta);
    if (movement == Movement::Clamped)
        Clamp();
}

void ScrollView::Clamp() {
    GameObject* c = content.Get();
    if (!c)
        return;
    Rect view = ViewportObject().Transform().WorldRect();
    Rect area = c->Transform().WorldRect();
    Vector2 shift;
    // Where the content is larger than the view it must cover it; where it is
    // smaller it stays inside.
    auto axis = [](float viewMin, float viewMax, float areaMin, float areaMax) {
        if (areaMax - areaMin >= viewMax - viewMin) {
            if (areaMin > viewMin)
                return viewMin - areaMin;
            if (areaMax < viewMax)
                return viewMax - areaMax;
        } else {
            if (areaMin < viewMin)
                return viewMin - areaMin;
            if (areaMax > viewMax)
                return viewMax - areaMax;
        }
        return 0.0f;
    };
    shift.x = axis(view.XMin(), view.XMax(), area.XMin(), area.XMax());
    shift.y = axis(view.YMin(), view.YMax(), area.YMin(), area.YMax());
    if (shift.x == 0 && shift.y == 0)
        return;
    Vector2 delta = shift;
    if (GameObject* p = c->Parent())
        delta = p->Transform().WorldToLocalMatrix().ApplyVector(shift);
    RectTransform& rect = c->Transform();
    rect.SetAnchoredPosition(rect.AnchoredPosition() + delta);
}

void ScrollView::OnBeginDrag(PointerEventData&) {}

void ScrollView::OnDrag(PointerEventData& e) {
    Scroll(e.delta);
}

void ScrollView::OnEndDrag(PointerEventData&) {}

void ScrollView::OnScroll(PointerEventData& e) {
    // Wheel up shows what is above: the content moves down.
    Scroll({-e.scrollDelta.x * scrollSensitivity, -e.scrollDelta.y * scrollSensitivity});
}

} // namespace pixora
