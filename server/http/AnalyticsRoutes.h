#pragma once

#include "server/http/ApiRouter.h"
#include "server/http/RouteSupport.h"

namespace pixora::server {

// The analytics address: POST /analytics with an AnalyticsBatch. It takes no
// bearer token: the clients' analytics layer speaks to an analytics service,
// which never gets the game's sign-in token, so the batch is bounded instead
// (body size, events per batch, text lengths, events kept).
class AnalyticsRoutes {
public:
    static constexpr const char* path = "/analytics";

    static void Add(ApiRouter& router, RouteSupport& support);
};

} // namespace pixora::server
