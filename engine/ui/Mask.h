#pragma once

#include "engine/Component.h"
#include "engine/math/Rect.h"

namespace pixora {

// Clips the object's descendants to its own world rectangle, for drawing and
// for hits. showMaskGraphic decides whether the object's own graphic is drawn.
class Mask : public Component {
public:
    bool showMaskGraphic = true;

    // The clip rectangle in world space.
    Rect ClipRect() const;
};

} // namespace pixora
