#pragma once

#include "server/http/ApiRouter.h"
#include "server/http/EndpointTable.h"
#include "server/http/RouteSupport.h"

namespace pixora::server {

// Sign-in, registration, validation, password change, profiles and the
// push-notification id.
class AccountRoutes {
public:
    static void Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& support);
};

} // namespace pixora::server
