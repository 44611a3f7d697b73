#pragma once

#include <cstdint>
#include <random>

namespace pixora {

// The map world's random draws: the tap-tap moment of the cells and the
// avatar's start cell. Tests seed it to make the draws repeat.
class MapRandom {
public:
    // A number in [0, 1).
    float Unit();
    // A number in [low, high); low for an empty range.
    float Between(float low, float high);
    // A whole number in [low, highExclusive); low for an empty range.
    int Int(int low, int highExclusive);
    void Seed(uint32_t seed) { engine.seed(seed); }

private:
    std::mt19937 engine{std::random_device{}()};
};

} // namespace pixora
