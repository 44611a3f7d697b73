#pragma once

#include "server/http/ApiRouter.h"
#include "server/http/EndpointTable.h"
#include "server/http/RouteSupport.h"

namespace pixora::server {

// The live events of a map: GET map_events?map_id=N with the bearer token
// opens a stream of Server-Sent Events (see MapEventHub); "Last-Event-ID"
// picks up after the event named.
class LiveRoutes {
public:
    static void Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& support);
    // The map_id of a query ("map_id=3&..."), when it holds a positive one.
    static std::optional<int> MapIdOf(std::string_view query);
};

} // namespace pixora::server
