/*
 * Computes an object's rectangle and position on demand from its anchors, pivot and offsets.
 * Nothing derived is cached: each query reads the parent's current rectangle, which in turn
 * depends on its own parent. Sizes and anchor references feed the local position, local matrices
 * are chained up to the root for world space, and the setters solve the same equations backwards.
 */
#include "engine/RectTransform.h"

#include "engine/GameObject.h"

#include <algorithm>

namespace pixora {
namespace {

// The parent's rectangle in its own local space, or an empty one at the origin.
Rect ParentRect(const GameObject& owner) {
    GameObject* parent = owner.Parent();
    return parent ? parent->Transform().LocalRect() : Rect{};
}

void EnsureParentLayout(const GameObject& owner) {
    if (GameObject* parent = owner.Parent())
        parent->EnsureLayout();
}

} // namespace

Vector2 RectTransform::AnchoredPosition() const {
    EnsureParentLayout(*owner);
    return anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    // The parent's layout runs before the write, so that a layout still due cannot replace the new
    // value on a later read.
    EnsureParentLayout(*owner);
    anchoredPosition = v;
}

Vector2 RectTransform::Size() const {
    EnsureParentLayout(*owner);
    Rect parent = ParentRect(*owner);
    // With a parent 200 wide, anchors 0 to 1 and sizeDelta -20, the width is 180.
    return Vector2::Scale(parent.Size(), anchorMax - anchorMin) + sizeDelta;
}

void RectTransform::SetSize(Vector2 size) {
    Rect parent = ParentRect(*owner);
    sizeDelta = size - Vector2::Scale(parent.Size(), anchorMax - anchorMin);
}

Rect RectTransform::LocalRect() const {
    Vector2 size = Size();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    Rect parent = ParentRect(*owner);
    // The pivot picks a point within the anchored span. For a parent spanning -100 to 100, anchors
    // 0 to 1 and pivot 0.25, the reference is x = -50.
    Vector2 anchor = anchorMin + Vector2::Scale(anchorMax - anchorMin, pivot);
    return parent.Min() + Vector2::Scale(parent.Size(), anchor);
}

Vector3 RectTransform::LocalPosition() const {
    Vector2 p = AnchorReference() + AnchoredPosition();
    return {p.x, p.y, depth};
}

void RectTransform::SetLocalPosition(Vector3 p) {
    EnsureParentLayout(*owner);
    anchoredPosition = p.XY() - AnchorReference();
    depth = p.z;
}

Vector3 RectTransform::Position() const {
    GameObject* parent = owner->Parent();
    Vector3 local = LocalPosition();
    if (!parent)
        return local;
    Vector2 world = parent->Transform().WorldMatrix().Apply(local.XY());
    // Depth is passed through unchanged and does not accumulate over the parents.
    return {world.x, world.y, local.z};
}

void RectTransform::SetPosition(Vector3 world) {
    GameObject* parent = owner->Parent();
    Vector2 local = parent ? parent->Transform().WorldToLocalMatrix().Apply(world.XY()) : world.XY();
    SetLocalPosition({local.x, local.y, world.z});
}

Affine2D RectTransform::LocalMatrix() const {
    return Affine2D::TranslateScale(LocalPosition().XY(), localScale);
}

Affine2D RectTransform::WorldMatrix() const {
    Affine2D m = LocalMatrix();
    // Each ancestor multiplies from the left, so a point goes through the nearest transform first
    // and the root's last.
    for (GameObject* p = owner->Parent(); p; p = p->Parent())
        m = p->Transform().LocalMatrix() * m;
    return m;
}

std::array<Vector2, 4> RectTransform::WorldCorners() const {
    Rect r = LocalRect();
    Affine2D m = WorldMatrix();
    return {m.Apply({r.XMin(), r.YMin()}), m.Apply({r.XMin(), r.YMax()}), m.Apply({r.XMax(), r.YMax()}),
            m.Apply({r.XMax(), r.YMin()})};
}

Rect RectTransform::WorldRect() const {
    auto c = WorldCorners();
    // All corners are compared because a negative scale swaps the sides.
    Vector2 min{std::min({c[0].x, c[1].x, c[2].x, c[3].x}), std::min({c[0].y, c[1].y, c[2].y, c[3].y})};
    Vector2 max{std::max({c[0].x, c[1].x, c[2].x, c[3].x}), std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
    return Rect::FromMinMax(min, max);
}

Vector2 RectTransform::WorldCenter() const {
    Vector2 size = Size();
    Vector2 local = LocalPosition().XY() + Vector2{(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y};
    GameObject* parent = owner->Parent();
    return parent ? parent->Transform().WorldMatrix().Apply(local) : local;
}

} // namespace pixora
