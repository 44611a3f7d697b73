#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace pixora {

// How long the main thread's frames took, as a histogram: what a player feels
// as stutter is the tail, which an average hides. The front ends add each
// frame's whole time (the engine's passes and, in the window, the draw).
class FrameTimes {
public:
    // Upper bounds of the buckets in milliseconds; the last bucket is open.
    static constexpr std::array<double, 9> bounds{1, 2, 4, 8, 16, 33, 50, 100, 250};

    void Add(double ms);
    size_t Count() const { return count; }
    double Longest() const { return longest; }
    size_t InBucket(size_t i) const { return buckets[i]; }
    // "N frames, longest X ms; <1 ms: a, 1-2 ms: b, ... >=250 ms: z"
    std::string Report() const;

private:
    std::array<size_t, bounds.size() + 1> buckets{};
    size_t count = 0;
    double longest = 0;
};

} // namespace pixora
