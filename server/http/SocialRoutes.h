#pragma once

#include "server/http/ApiRouter.h"
#include "server/http/EndpointTable.h"
#include "server/http/RouteSupport.h"

namespace pixora::server {

// Invitations: by e-mail, of another player, and the list of both.
class SocialRoutes {
public:
    static void Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& support);
};

} // namespace pixora::server
