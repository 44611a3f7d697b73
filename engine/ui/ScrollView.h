#pragma once

#include "engine/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/PointerHandlers.h"

#include "engine/Component.h"

namespace pixora {

class GameObject;

// Drags and wheel turns move `content` (its anchored position) over the
// viewport. The viewport is this object unless set; put a Mask on it to clip.
// Movement is unrestricted unless clamped, which keeps the content covering
// the viewport where it is larger.
class ScrollView : public Component, public DragHandler, public ScrollHandler {
public:
    enum class Movement { Unrestricted, Clamped };

    Ref<GameObject> content;
    Ref<GameObject> viewport;
    bool horizontal = true;
    bool vertical = true;
    Movement movement = Movement::Unrestricted;
    float scrollSensitivity = 20.0f; // units per wheel step

    // The viewport object (viewport, or this object).
    GameObject& ViewportObject() const;
    // Moves the content by a world-space offset, as a drag would.
    void Scroll(Vector2 worldDelta);

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

private:
    void Clamp();
};

} // namespace pixora
