#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace pixora::server {

// Minings started, per map and per minute of the last hour, and in all:
// what the metrics and the console's plots show. Counting is a relaxed
// atomic add (and, once a minute per map, a compare-and-swap to start the
// minute's bucket again); no lock. Maps with ids above `maxMapId` count in
// the totals only.
class PlayTally {
public:
    static constexpr int maxMapId = 256;
    static constexpr int minutes = 60;

    PlayTally();

    // A mining started (or a fruit taken) on the map at `now` (Unix seconds).
    void Started(int mapId, double now);
    void FruitTaken() { fruits.fetch_add(1, std::memory_order_relaxed); }

    uint64_t StartedInAll() const { return started.load(std::memory_order_relaxed); }
    uint64_t FruitsTaken() const { return fruits.load(std::memory_order_relaxed); }
    // Minings started on a map since this process began.
    uint64_t StartedOn(int mapId) const;
    // Minings started on the map in each of the last `minutes` minutes up to
    // `now`, oldest first (the last one is the minute under way).
    std::vector<uint32_t> PerMinute(int mapId, double now) const;

private:
    struct Bucket {
        std::atomic<int64_t> minute{-1};
        std::atomic<uint32_t> count{0};
    };
    struct MapTally {
        std::atomic<uint64_t> total{0};
        std::array<Bucket, minutes> buckets;
    };
    std::unique_ptr<std::array<MapTally, maxMapId + 1>> maps;
    std::atomic<uint64_t> started{0};
    std::atomic<uint64_t> fruits{0};
};

} // namespace pixora::server
