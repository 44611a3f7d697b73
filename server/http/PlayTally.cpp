/*
 * Counts minings with atomics alone, so request threads and metric readers never wait for one
 * another. Started adds to the grand total, then to the map's own total and to a ring of minute
 * buckets; PerMinute reads that ring back in time order. Each bucket carries the minute it counts
 * for, which tells a fresh count from one left an hour ago.
 */
#include "server/http/PlayTally.h"

#include <cmath>

namespace pixora::server {

PlayTally::PlayTally() : maps(std::make_unique<std::array<MapTally, maxMapId + 1>>()) {}

void PlayTally::Started(int mapId, double now) {
    started.fetch_add(1, std::memory_order_relaxed);
    if (mapId <= 0 || mapId > maxMapId)
        return;
    MapTally& map = (*maps)[static_cast<size_t>(mapId)];
    map.total.fetch_add(1, std::memory_order_relaxed);
    const auto minute = static_cast<int64_t>(std::floor(now / 60));
    // The ring reuses a slot every 60 minutes: at now = 7265 the minute is 121 and the slot 121 %
    // 60 = 1, last used for minute 61.
    Bucket& bucket = map.buckets[static_cast<size_t>(minute % minutes)];
    int64_t held = bucket.minute.load(std::memory_order_acquire);
    // The first mining of a new minute starts its bucket again; one that
    // races with it may be counted in the old minute, which a plot forgives.
    if (held != minute && bucket.minute.compare_exchange_strong(held, minute, std::memory_order_acq_rel))
        bucket.count.store(0, std::memory_order_relaxed);
    bucket.count.fetch_add(1, std::memory_order_relaxed);
}

uint64_t PlayTally::StartedOn(int mapId) const {
    if (mapId <= 0 || mapId > maxMapId)
        return 0;
    return (*maps)[static_cast<size_t>(mapId)].total.load(std::memory_order_relaxed);
}

std::vector<uint32_t> PlayTally::PerMinute(int mapId, double now) const {
    std::vector<uint32_t> counts(minutes, 0);
    if (mapId <= 0 || mapId > maxMapId)
        return counts;
    const MapTally& map = (*maps)[static_cast<size_t>(mapId)];
    const auto current = static_cast<int64_t>(std::floor(now / 60));
    for (int i = 0; i < minutes; ++i) {
        const int64_t minute = current - (minutes - 1) + i;
        // Minutes before the epoch would give a negative slot index, and -1 also marks a bucket
        // never used.
        if (minute < 0)
            continue;
        const Bucket& bucket = map.buckets[static_cast<size_t>(minute % minutes)];
        if (bucket.minute.load(std::memory_order_acquire) == minute)
            counts[static_cast<size_t>(i)] = bucket.count.load(std::memory_order_relaxed);
    }
    return counts;
}

} // namespace pixora::server
