/*
 * Releases a pending ask once, and notes touches even with none pending, so a later ask knows how
 * recent the last was.
 */
#include "map/MiningPixelFollow.h"

namespace pixora {

bool MiningPixelFollow::Due(double now, bool touching, bool cellInView) {
    if (touching)
        lastTouch = now;
    if (!pending || (cellInView && now - lastTouch < idleSeconds))
        return false;
    pending = false;
    return true;
}

} // namespace pixora
