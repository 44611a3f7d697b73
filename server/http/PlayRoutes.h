#pragma once

#include "server/http/ApiRouter.h"
#include "server/http/EndpointTable.h"
#include "server/http/RouteSupport.h"

namespace pixora::server {

// Playing on a map: mining pixels, the tap-tap reduction, the mined pixels,
// the player's counters, the jam timer and bonus, and the periodic sync.
class PlayRoutes {
public:
    static void Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& support);

private:
    static void AddMining(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& support);
    static void AddEnergy(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& support);
};

} // namespace pixora::server
