#include "server/http/MiningEndWatch.h"

#include "engine/Log.h"
#include "server/game/Game.h"

#include <chrono>

namespace pixora::server {
namespace {

// The game clock may run scaled, so the watch looks at it this often instead
// of sleeping until a computed moment; a dig's end is seen that late at most.
constexpr auto tick = std::chrono::milliseconds(50);
// A mining that ended but was not settled yet (another request held its
// map) is looked at again this much later, in game seconds.
constexpr double retrySeconds = 0.25;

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
        Pixel pixel = due.begin()->second;
        due.erase(due.begin());
        guard.unlock();
        std::optional<double> again;
        try {
            again = Look(pixel);
        } catch (const std::exception& e) {
            Log::Warning(std::string("server: a mining's end could not be read: ") + e.what());
        }
        guard.lock();
        if (again)
            due.emplace(*again, pixel);
    }
}

std::optional<double> MiningEndWatch::Look(const Pixel& pixel) {
    const auto [mapId, x, y] = pixel;
    Outcome<MiningService::PixelView> found = game.mining.GetPixel(mapId, x, y);
    if (!found.Ok())
        return std::nullopt;
    const Mining& mining = found.Value().mining;
    if (mining.settled) {
        events.Publish(mapId, "mined",
                       "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"value\":0}");
        return std::nullopt;
    }
    const double now = found.Value().now;
    return mining.endsAt > now ? mining.endsAt : now + retrySeconds;
}

} // namespace pixora::server
