#pragma once

#include "server/http/ApiRouter.h"

#include <functional>

namespace pixora::server {

class Store;

// What a load balancer and a service manager ask, without a token:
// - /health: {"status":"ok"} whenever the server answers (the client's check);
// - /health/live: the process serves requests;
// - /health/ready: the store answers and its schema is this build's, and the
//   server is not draining; otherwise 503, so that no new work is sent here.
class HealthRoutes {
public:
    static constexpr const char* healthPath = "/health";
    static constexpr const char* livePath = "/health/live";
    static constexpr const char* readyPath = "/health/ready";

    static void Add(ApiRouter& router, Store& store, std::function<bool()> draining);
};

} // namespace pixora::server
