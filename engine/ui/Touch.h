#pragma once

#include "engine/math/Vector2.h"

namespace pixora {

// One finger on the screen, as the event system reports it this frame.
struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended };
    int fingerId = 0;
    Vector2 position;      // canvas units, origin bottom-left, y up
    Vector2 deltaPosition; // since the previous frame
    Phase phase = Phase::Began;
};

} // namespace pixora
