#pragma once

#include "server/http/MapEventHub.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

namespace pixora::server {

class Game;

// Tells a map's streams when a mining there has been settled. Minings are
// settled by the requests that read them (every sync of a map's players), so
// from a mining's end (on the game clock) this looks at its pixel, without
// settling it, every quarter second until it is, and then publishes the
// pixel's record with the cell's new value ("mined"). One thread of its own,
// asleep between ends.
class MiningEndWatch {
public:
    MiningEndWatch(Game& game, MapEventHub& events);
    ~MiningEndWatch();
    MiningEndWatch(const MiningEndWatch&) = delete;
    MiningEndWatch& operator=(const MiningEndWatch&) = delete;

    // Looks at the pixel once the game clock reaches endsAt; a pixel
    // watched again (its end moved: a tap-tap reduction) is looked at the
    // new time only.
    void Watch(int mapId, int x, int y, double endsAt);
    // Minings seen settled (and announced) so far.
    uint64_t Settled() const { return settled.load(std::memory_order_relaxed); }

private:
    using Pixel = std::tuple<int, int, int>;
    void Run();
    // True when the pixel is settled (or gone); otherwise when to look again.
    std::optional<double> Look(const Pixel& pixel);

    Game& game;
    MapEventHub& events;
    std::mutex lock;
    std::condition_variable wake;
    std::multimap<double, Pixel> due;
    // When each pixel of `due` is looked at; its other entries there are stale.
    std::map<Pixel, double> next;
    bool stopping = false;
    std::atomic<uint64_t> settled{0};
    std::thread worker;
};

} // namespace pixora::server
