#pragma once

#include "server/http/ApiRequest.h"
#include "server/http/ApiResponse.h"
#include "server/http/IdempotencyCache.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pixora::server {

// Routes a request by its exact path. One table lookup per request (no
// pattern matching), and a clear answer for an unknown path or a wrong method.
// A POST with an "Idempotency-Key" header is handled once per caller, key and
// path: a repeat gets the first answer again (see IdempotencyCache).
class ApiRouter {
public:
    using Handler = std::function<void(const ApiRequest&, ApiResponse&)>;
    // Where a route runs. Inline: on the network thread that read the
    // request, for answers that wait for nothing. Store: on the pool of
    // requests that wait for the database. Read: on the pool of requests
    // that only read (but for settling what is due to their own player), so
    // that they never queue behind writes waiting on locks. Hashing: on the
    // pool of password hashes, so that a burst of sign-ins queues there and
    // nowhere else.
    enum class Lane { Inline, Store, Read, Hashing };

    // A path with "//" is also reachable with the slashes merged, since
    // proxies and clients disagree on whether to keep an empty segment.
    void Add(const std::string& path, bool post, Handler handler, Lane lane = Lane::Store);
    // GET paths that start with prefix (a folder, ending in "/") and go on
    // past it, when no exact path matches; the handler reads the rest.
    void AddFolder(const std::string& prefix, Handler handler);
    void Dispatch(const ApiRequest& req, ApiResponse& res) const;
    bool Has(const std::string& path) const { return routes.count(path) > 0; }
    // The lane of the route the request goes to; Inline when it goes to none
    // (the refusal waits for nothing).
    Lane LaneOf(const ApiRequest& req) const;
    IdempotencyCache& Idempotency() { return *idempotency; }
    // The route a request goes to, as it was added (a folder by its prefix);
    // empty when it goes to none. For counting requests by route.
    std::string_view RouteName(const ApiRequest& req) const;
    // Every route and folder added.
    std::vector<std::string> RouteNames() const;

private:
    struct Route {
        bool post = true;
        Handler handler;
        Lane lane = Lane::Store;
        std::string name;
    };
    const Route* Find(const ApiRequest& req) const;
    void DispatchOnce(const Route& route, const ApiRequest& req, ApiResponse& res) const;

    std::unordered_map<std::string, Route> routes;
    std::vector<std::pair<std::string, Route>> folders;
    std::unique_ptr<IdempotencyCache> idempotency = std::make_unique<IdempotencyCache>();
};

} // namespace pixora::server
