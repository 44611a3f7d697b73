#pragma once

#include <memory>
#include <mutex>
#include <random>

namespace pixora::server {

// Where the rules take their chance from; tests give a scripted one.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A whole number from low to high, both included.
    virtual int Between(int low, int high) = 0;
};

// A seeded generator, shared by the request threads.
class SystemRandom : public RandomSource {
public:
    SystemRandom();
    explicit SystemRandom(uint64_t seed) : engine(seed) {}
    int Between(int low, int high) override;

private:
    std::mutex mutex;
    std::mt19937_64 engine;
};

} // namespace pixora::server
