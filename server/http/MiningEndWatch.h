#pragma once

#include "server/http/MapEventHub.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

namespace pixora::server {

class Game;

// Tells a map's streams when a mining there has ended. Minings are settled
// when someone reads them, so at a mining's end (on the game clock) this
// reads its pixel, which settles it, and publishes the cell's new value
// ("mined"); a mining that moved (shortened, or its map's settler was busy)
// is looked at again. One thread of its own, asleep between ends.
class MiningEndWatch {
public:
    MiningEndWatch(Game& game, MapEventHub& events);
    ~MiningEndWatch();
    MiningEndWatch(const MiningEndWatch&) = delete;
    MiningEndWatch& operator=(const MiningEndWatch&) = delete;

    // Looks at the pixel once the game clock reaches endsAt.
    void Watch(int mapId, int x, int y, double endsAt);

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
    bool stopping = false;
    std::thread worker;
};

} // namespace pixora::server
