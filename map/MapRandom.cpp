#include "map/MapRandom.h"

namespace pixora {

float MapRandom::Unit() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine);
}

float MapRandom::Between(float low, float high) {
    if (!(low < high))
        return low;
    return std::uniform_real_distribution<float>(low, high)(engine);
}

int MapRandom::Int(int low, int highExclusive) {
    // An empty range (a map of fewer than 4 rows or columns) gives its low end.
    if (highExclusive <= low)
        return low;
    return std::uniform_int_distribution<int>(low, highExclusive - 1)(engine);
}

} // namespace pixora
