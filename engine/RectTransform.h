#pragma once

#include "engine/math/Affine2D.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

#include <array>

namespace pixora {

class GameObject;

// The layout rectangle every object has. Anchors are fractions of the parent's
// rectangle; the anchored position places this pivot relative to the anchor
// reference point; the size is the parent's anchored span plus sizeDelta.
// Local space has its origin at the pivot; y points up. An object without a
// parent (a scene root) uses its anchored position as local position and
// sizeDelta as size.
class RectTransform {
public:
    explicit RectTransform(GameObject& owner) : owner(&owner) {}

    Vector2 AnchorMin() const { return anchorMin; }
    Vector2 AnchorMax() const { return anchorMax; }
    Vector2 Pivot() const { return pivot; }
    Vector2 SizeDelta() const { return sizeDelta; }
    Vector2 AnchoredPosition() const;
    Vector2 LocalScale() const { return localScale; }
    void SetAnchorMin(Vector2 v) { anchorMin = v; }
    void SetAnchorMax(Vector2 v) { anchorMax = v; }
    // Sets both anchors to one point.
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Changes the pivot without moving the rectangle's pivot point (like an editor would not):
    // the anchored position stays, so the rectangle shifts around the new pivot.
    void SetPivot(Vector2 v) { pivot = v; }
    void SetSizeDelta(Vector2 v) { sizeDelta = v; }
    void SetAnchoredPosition(Vector2 v);
    void SetLocalScale(Vector2 v) { localScale = v; }

    // The rectangle's size (width, height) in local units.
    Vector2 Size() const;
    // Sets the size keeping the anchors: sizeDelta absorbs the difference.
    void SetSize(Vector2 size);
    // The rectangle in local space (origin at the pivot).
    Rect LocalRect() const;

    // Pivot position in the parent's local space; z is carried along.
    Vector3 LocalPosition() const;
    void SetLocalPosition(Vector3 p);
    // Pivot position in world (canvas) space.
    Vector3 Position() const;
    void SetPosition(Vector3 world);

    // Local space -> parent space.
    Affine2D LocalMatrix() const;
    // Local space -> world space, and back.
    Affine2D WorldMatrix() const;
    Affine2D WorldToLocalMatrix() const { return WorldMatrix().Inverse(); }
    Vector2 TransformPoint(Vector2 local) const { return WorldMatrix().Apply(local); }
    Vector2 InverseTransformPoint(Vector2 world) const { return WorldToLocalMatrix().Apply(world); }

    // World corners in the order bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> WorldCorners() const;
    // Axis-aligned world rectangle (exact, as transforms only translate and scale).
    Rect WorldRect() const;
    // The rectangle's centre in world space: local position + ((0.5 - pivot) x size),
    // carried from the parent's space to world space.
    Vector2 WorldCenter() const;

private:
    // The anchor reference point in the parent's local space.
    Vector2 AnchorReference() const;

    GameObject* owner;
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 localScale{1.0f, 1.0f};
    float depth = 0.0f;
};

} // namespace pixora
