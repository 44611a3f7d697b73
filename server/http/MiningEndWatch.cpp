#include "server/http/MiningEndWatch.h"

#include "engine/Log.h"
#include "server/game/Game.h"
#include "server/store/Store.h"

#include <chrono>

namespace pixora::server {
namespace {

// The game clock may run scaled, so the watch looks at it this often instead
// of sleeping until a computed moment; a dig's end is seen that late at most.
constexpr auto tick = std::chrono::milliseconds(50);
// A mining that ended but was not settled yet (another request held its
// map) is looked at again this much later, in game seconds.
constexpr double retrySeconds = 0.25;
// A mining still not settled this long after its end is left to the syncs.
constexpr double giveUpSeconds = 30;

} // namespace

MiningEndWatch::MiningEndWatch(Game& game, MapEventHub& events)
    : game(game), events(events), worker([this] { Run(); }) {}

MiningEndWatch::~MiningEndWatch() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void MiningEndWatch::Watch(int mapId, int x, int y, double endsAt) {
    {
        std::lock_guard guard(lock);
        next[Pixel{mapId, x, y}] = endsAt;
        due.emplace(endsAt, Pixel{mapId, x, y});
    }
    wake.notify_all();
}

void MiningEndWatch::Run() {
    std::unique_lock guard(lock);
    while (!stopping) {
        if (due.empty()) {
            wake.wait(guard);
            continue;
        }
        const double now = game.Now();
        if (due.begin()->first > now) {
            wake.wait_for(guard, tick);
            continue;
        }
        const auto [at, pixel] = *due.begin();
        due.erase(due.begin());
        if (auto found = next.find(pixel); found == next.end() || found->second != at)
            continue;
        guard.unlock();
        std::optional<double> again;
        try {
            again = Look(pixel);
        } catch (const std::exception& e) {
            Log::Warning(std::string("server: a mining's end could not be read: ") + e.what());
        }
        guard.lock();
        // Unless it was watched again meanwhile.
        if (auto found = next.find(pixel); found != next.end() && found->second == at) {
            if (again) {
                found->second = *again;
                due.emplace(*again, pixel);
            } else {
                next.erase(found);
            }
        }
    }
}

std::optional<double> MiningEndWatch::Look(const Pixel& pixel) {
    // Plain names, not a structured binding: the lambda below captures them.
    const int mapId = std::get<0>(pixel);
    const int x = std::get<1>(pixel);
    const int y = std::get<2>(pixel);
    // Only a read: settling stays with the players' requests (a sync settles
    // its map every quarter second), so this thread changes nothing.
    struct Seen {
        std::optional<Mining> mining;
        std::optional<GameMap> map;
    };
    Seen seen = game.context.store.Read([&](StoreSession& session) {
        Seen found;
        found.mining = session.pixels.Find(mapId, x, y);
        if (found.mining && found.mining->settled)
            found.map = session.maps.Find(mapId);
        return found;
    });
    if (!seen.mining)
        return std::nullopt;
    const double now = game.Now();
    if (seen.mining->settled) {
        if (!seen.map)
            return std::nullopt;
        events.MiningEvent(*seen.mining, *seen.map, now);
        settled.fetch_add(1, std::memory_order_relaxed);
        return std::nullopt;
    }
    if (seen.mining->endsAt > now)
        return seen.mining->endsAt;
    // A map nobody syncs on settles nothing, and nobody there waits for it.
    return now - seen.mining->endsAt < giveUpSeconds ? std::optional<double>(now + retrySeconds)
                                                     : std::nullopt;
}

} // namespace pixora::server
