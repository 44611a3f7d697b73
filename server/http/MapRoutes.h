#pragma once

#include "server/http/ApiRouter.h"
#include "server/http/EndpointTable.h"
#include "server/http/RouteSupport.h"

namespace pixora::server {

// The map list, one map in full, subscriptions and the developers' map tools.
class MapRoutes {
public:
    static void Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& support);
};

} // namespace pixora::server
