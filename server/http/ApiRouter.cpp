#include "server/http/ApiRouter.h"

#include "server/http/Reply.h"
#include "server/http/RouteSupport.h"

namespace pixora::server {
namespace {

constexpr const char* idempotencyHeader = "Idempotency-Key";

std::string MergeSlashes(const std::string& path) {
    std::string merged;
    for (char c : path)
        if (!(c == '/' && !merged.empty() && merged.back() == '/'))
            merged.push_back(c);
    return merged;
}

} // namespace

void ApiRouter::Add(const std::string& path, bool post, Handler handler) {
    std::string merged = MergeSlashes(path);
    if (merged != path && !routes.count(merged))
        routes[merged] = Route{post, handler};
    routes[path] = Route{post, std::move(handler)};
}

void ApiRouter::Dispatch(const ApiRequest& req, ApiResponse& res) const {
    auto it = routes.find(req.path);
    if (it == routes.end())
        return Reply::Fail(res, 404, "Not Found");
    if ((req.method == "POST") != it->second.post)
        return Reply::Fail(res, 405,
                           "Method Not Allowed: use " + std::string(it->second.post ? "POST" : "GET"));
    if (it->second.post && req.has_header(idempotencyHeader))
        return DispatchOnce(it->second, req, res);
    it->second.handler(req, res);
}

void ApiRouter::DispatchOnce(const Route& route, const ApiRequest& req, ApiResponse& res) const {
    std::string key = req.get_header_value(idempotencyHeader);
    if (!IdempotencyCache::UsableKey(key))
        return Reply::Fail(res, 400, "Idempotency-Key must be 1 to 255 visible ASCII characters");
    // The caller is its bearer token; sign-in and registration have none and
    // are told apart by their key and body alone.
    std::string scope = std::string(RouteSupport::BearerToken(req)) + " " + req.path;
    bool replayed = false;
    bool handled = false;
    IdempotencyCache::Answer answer = idempotency->Run(
        scope, key, req.body,
        [&] {
            handled = true;
            route.handler(req, res);
            return IdempotencyCache::Answer{res.status, res.get_header_value("Content-Type"), res.body};
        },
        &replayed);
    if (handled)
        return;
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType.empty() ? "application/json" : answer.contentType);
    if (replayed)
        res.set_header("Idempotent-Replayed", "true");
}

} // namespace pixora::server
