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

    // A path with "//" is also reachable with the slashes merged, since
    // proxies and clients disagree on whether to keep an empty segment.
    void Add(const std::string& path, bool post, Handler handler);
    // GET paths that start with prefix (a folder, ending in "/") and go on
    // past it, when no exact path matches; the handler reads the rest.
    void AddFolder(const std::string& prefix, Handler handler);
    void Dispatch(const ApiRequest& req, ApiResponse& res) const;
    bool Has(const std::string& path) const { return routes.count(path) > 0; }
    IdempotencyCache& Idempotency() { return *idempotency; }

private:
    struct Route {
        bool post = true;
        Handler handler;
    };
    void DispatchOnce(const Route& route, const ApiRequest& req, ApiResponse& res) const;

    std::unordered_map<std::string, Route> routes;
    std::vector<std::pair<std::string, Route>> folders;
    std::unique_ptr<IdempotencyCache> idempotency = std::make_unique<IdempotencyCache>();
};

} // namespace pixora::server
