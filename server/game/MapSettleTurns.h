#pragma once

#include <mutex>
#include <unordered_map>

namespace pixora::server {

// Which request of this process settles the ended minings of other players
// on a map: one every `seconds` at most, per map. Requests in between answer
// with what was settled last, so on a busy map, where some mining has
// always just ended, reads do not all turn into writes that queue for the
// map. A cell then shows dug out at most `seconds` late (and a player's own
// minings are settled at once by the player's own requests).
class MapSettleTurns {
public:
    explicit MapSettleTurns(double seconds) : seconds(seconds) {}
    MapSettleTurns(const MapSettleTurns&) = delete;
    MapSettleTurns& operator=(const MapSettleTurns&) = delete;

    // True when the request at `now` takes the map's turn.
    bool Take(int mapId, double now) {
        std::lock_guard lock(mutex);
        auto [it, first] = last.try_emplace(mapId, now);
        if (!first && now >= it->second && now - it->second < seconds)
            return false;
        it->second = now;
        return true;
    }

private:
    const double seconds;
    std::mutex mutex;
    std::unordered_map<int, double> last;
};

} // namespace pixora::server
