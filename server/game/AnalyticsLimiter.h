#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace pixora::server {

// Bounds what the analytics route writes: batches carry no sign-in, so
// anyone can send them. Every address may send `batchesPerSecond` batches
// (with a burst of `batchBurst`), and all addresses together
// `eventsPerSecond` events (with a burst of ten seconds' worth). A client
// sends a batch every half minute or so and keeps a refused one for later,
// so a limit costs it nothing but a delay.
class AnalyticsLimiter {
public:
    struct Limits {
        double batchesPerSecond = 2;
        double batchBurst = 20;
        double eventsPerSecond = 2000;
    };
    explicit AnalyticsLimiter(Limits limits) : limits(limits) {}

    // True when a batch of `events` from `address` at `now` fits; it is then
    // counted.
    bool Take(const std::string& address, int events, double now);

private:
    struct Bucket {
        double tokens = 0;
        double at = 0;
    };
    static void Refill(Bucket& bucket, double rate, double burst, double now);

    const Limits limits;
    std::mutex mutex;
    Bucket all;
    bool started = false;
    double sweptAt = 0;
    std::unordered_map<std::string, Bucket> addresses;
};

} // namespace pixora::server
