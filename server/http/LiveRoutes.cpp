/*
 * Turns a request for a map's live events into an open stream. The handler authenticates the
 * caller, reads the map from the query and checks in the store that it is open now; a step that
 * fails ends the request there. It sends no event itself: it puts an attach and a detach function
 * into the response, which tie the stream's sink to the hub under that map and player.
 */
#include "server/http/LiveRoutes.h"

#include "server/game/Game.h"
#include "server/http/Reply.h"
#include "server/store/Store.h"

#include <charconv>

namespace pixora::server {

// The first map_id decides, even when a later one would do: "a=1&map_id=3" drops "a=1&" and gives
// 3, while "map_id=x&map_id=3" gives nothing.
std::optional<int> LiveRoutes::MapIdOf(std::string_view query) {
    while (!query.empty()) {
        std::string_view pair = query.substr(0, query.find('&'));
        query.remove_prefix(std::min(query.size(), pair.size() + 1));
        constexpr std::string_view key = "map_id=";
        if (!pair.starts_with(key))
            continue;
        pair.remove_prefix(key.size());
        int id = 0;
        auto [end, error] = std::from_chars(pair.data(), pair.data() + pair.size(), id);
        if (error != std::errc() || end != pair.data() + pair.size() || id <= 0)
            return std::nullopt;
        return id;
    }
    return std::nullopt;
}

void LiveRoutes::Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& s) {
    router.Add(endpoints.PathOf(Endpoint::MapEvents), false, [&s](const ApiRequest& req, ApiResponse& res) {
        std::optional<int> user = s.Authenticate(req, res);
        if (!user)
            return;
        std::optional<int> mapId = MapIdOf(req.query);
        if (!mapId)
            return Reply::Fail(res, 400, "map_id must be a positive whole number");
        const double now = s.game.Now();
        const bool open = s.game.context.store.Read([&](StoreSession& session) {
            std::optional<GameMap> map = session.maps.Find(*mapId);
            return map && map->IsOpenAt(now);
        });
        if (!open)
            return Reply::Fail(res, 404, "Map Not Found");
        std::string lastEventId = req.get_header_value("Last-Event-ID");
        // "-" is not empty and has no epoch before its dash, so the hub answers an overlong id
        // with a resync instead of treating it as a first visit.
        if (lastEventId.size() > 64)
            lastEventId = "-";
        auto opening = std::make_shared<StreamOpening>();
        MapEventHub& hub = s.events;
        const int userId = *user;
        const int map = *mapId;
        // The ids are captured by value because these functions can run after the handler has
        // returned.
        opening->attach = [&hub, userId, map, lastEventId](const std::shared_ptr<EventSink>& sink) {
            hub.Attach(map, userId, lastEventId, sink);
        };
        opening->detach = [&hub, userId, map](const EventSink* sink) { hub.Detach(map, userId, sink); };
        res.status = 200;
        res.stream = std::move(opening);
    });
}

} // namespace pixora::server
