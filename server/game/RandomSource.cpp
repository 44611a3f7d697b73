/*
 * Draws whole numbers from one engine, locked because each draw changes its state.
 */
#include "server/game/RandomSource.h"

namespace pixora::server {

SystemRandom::SystemRandom() : engine(std::random_device{}()) {}

int SystemRandom::Between(int low, int high) {
    // uniform_int_distribution requires low <= high.
    if (high <= low)
        return low;
    std::lock_guard lock(mutex);
    return std::uniform_int_distribution<int>(low, high)(engine);
}

} // namespace pixora::server
