/*
 * Limits analytics batches with token buckets refilled on use from the caller's clock: one shared
 * bucket counts events, one per address counts batches.
 */
#include "server/game/AnalyticsLimiter.h"

#include <algorithm>

namespace pixora::server {

void AnalyticsLimiter::Refill(Bucket& bucket, double rate, double burst, double now) {
    // AnalyticsService reads the clock before this lock is taken, so an older `now` can come
    // second; it adds nothing and leaves the bucket's time alone.
    if (now > bucket.at)
        bucket.tokens = std::min(burst, bucket.tokens + (now - bucket.at) * rate);
    bucket.at = std::max(bucket.at, now);
}

bool AnalyticsLimiter::Take(const std::string& address, int events, double now) {
    const double eventBurst = limits.eventsPerSecond * 10;
    std::lock_guard lock(mutex);
    if (!started) {
        all = {eventBurst, now};
        started = true;
    }
    Refill(all, limits.eventsPerSecond, eventBurst, now);
    // Addresses whose allowance is whole again are forgotten now and then,
    // so a flood from many addresses leaves no lasting trace.
    if (addresses.size() > 4096 && now - sweptAt >= 1) {
        sweptAt = now;
        // A full bucket equals a newly added one, so dropping it changes no answer; at the
        // defaults an empty one fills in 20 / 2 = 10 seconds.
        std::erase_if(addresses, [&](const auto& item) {
            const Bucket& b = item.second;
            return b.tokens + (now - b.at) * limits.batchesPerSecond >= limits.batchBurst;
        });
    }
    auto [it, added] = addresses.try_emplace(address, Bucket{limits.batchBurst, now});
    Bucket& own = it->second;
    Refill(own, limits.batchesPerSecond, limits.batchBurst, now);
    // Both buckets are checked before either pays, so a refused batch uses up no tokens.
    if (own.tokens < 1 || all.tokens < events)
        return false;
    own.tokens -= 1;
    all.tokens -= events;
    return true;
}

} // namespace pixora::server
