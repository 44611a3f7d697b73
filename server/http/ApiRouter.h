#pragma once

#include "server/http/ApiRequest.h"
#include "server/http/ApiResponse.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace pixora::server {

// Routes a request by its exact path. One table lookup per request (no
// pattern matching), and a clear answer for an unknown path or a wrong method.
class ApiRouter {
public:
    using Handler = std::function<void(const ApiRequest&, ApiResponse&)>;

    // A path with "//" is also reachable with the slashes merged, since
    // proxies and clients disagree on whether to keep an empty segment.
    void Add(const std::string& path, bool post, Handler handler);
    void Dispatch(const ApiRequest& req, ApiResponse& res) const;
    bool Has(const std::string& path) const { return routes.count(path) > 0; }

private:
    struct Route {
        bool post = true;
        Handler handler;
    };
    std::unordered_map<std::string, Route> routes;
};

} // namespace pixora::server
