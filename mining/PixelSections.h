#pragma once

#include "engine/math/Vector2.h"

namespace pixora {

// The four stand points of a cell, its corners in world space (canvas units,
// y up): where an avatar stands on the cell.
struct PixelSections {
    Vector2 TopLeft;
    Vector2 TopRight;
    Vector2 BottomLeft;
    Vector2 BottomRight;
};

} // namespace pixora
