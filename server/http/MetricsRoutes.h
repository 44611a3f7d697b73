#pragma once

#include "server/http/ApiRouter.h"
#include "server/http/RequestMetrics.h"
#include "server/http/RouteSupport.h"

#include <functional>
#include <string>

namespace pixora::server {

// GET /metrics in the Prometheus text format: requests and their latency by
// route and status, connections and streams open, players online per map,
// minings, sign-in failures and limits hit, idempotent replays, database
// transactions, retries and pool misses, and the process's CPU, memory and
// descriptors. Counters are read as they stand (no lock is taken on the
// paths that count); the players online and the maps are read from the store.
class MetricsRoutes {
public:
    static constexpr const char* metricsPath = "/metrics";

    struct Sources {
        const RequestMetrics& requests;
        RouteSupport& support;
        std::function<size_t()> openConnections;
        // The route whose 401 answers are failed sign-ins.
        std::string signInRoute;
        // Idempotent repeats answered from the first answer.
        std::function<uint64_t()> replays;
    };

    static void Add(ApiRouter& router, Sources sources);
    static std::string Write(const Sources& sources);
};

} // namespace pixora::server
