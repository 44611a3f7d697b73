/*
 * Takes the clip area from the object's transform at each call.
 */
#include "engine/ui/Mask.h"

#include "engine/GameObject.h"

namespace pixora {

Rect Mask::ClipRect() const {
    return Object().Transform().WorldRect();
}

} // namespace pixora
