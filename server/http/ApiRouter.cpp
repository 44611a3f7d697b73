/*
 * Looks up the route of a request and then refuses it, calls its handler, or leaves it to the
 * idempotency cache to decide whether the handler runs at all. Dispatch, LaneOf and RouteName
 * share one lookup, Find, so the lane a request waits in and the name it is counted under belong
 * to the route that answers it. Find returns pointers into the route containers, so routes must be
 * added before requests are served.
 */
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

void ApiRouter::Add(const std::string& path, bool post, Handler handler, Lane lane) {
    std::string merged = MergeSlashes(path);
    // An entry that already holds the merged path is kept. Adding "/a//b" also fills "/a/b" if
    // that is free, and both carry the name "/a//b". The handler is copied here, before the last
    // statement moves it away.
    if (merged != path && !routes.count(merged))
        routes[merged] = Route{post, handler, lane, path};
    routes[path] = Route{post, std::move(handler), lane, path};
}

void ApiRouter::AddFolder(const std::string& prefix, Handler handler) {
    folders.emplace_back(prefix, Route{false, std::move(handler), Lane::Store, prefix});
}

std::string_view ApiRouter::RouteName(const ApiRequest& req) const {
    const Route* route = Find(req);
    return route ? std::string_view(route->name) : std::string_view();
}

std::vector<std::string> ApiRouter::RouteNames() const {
    std::vector<std::string> names;
    for (const auto& [path, route] : routes)
        names.push_back(route.name);
    for (const auto& [prefix, folder] : folders)
        names.push_back(prefix);
    return names;
}

const ApiRouter::Route* ApiRouter::Find(const ApiRequest& req) const {
    if (auto it = routes.find(req.path); it != routes.end())
        return &it->second;
    const Route* route = nullptr;
    // There is no break, so of several matching folders the one added last wins. The size test
    // leaves the bare prefix itself unmatched.
    for (const auto& [prefix, folder] : folders)
        if (req.path.size() > prefix.size() && req.path.starts_with(prefix))
            route = &folder;
    return route;
}

ApiRouter::Lane ApiRouter::LaneOf(const ApiRequest& req) const {
    const Route* route = Find(req);
    if (!route || (req.method == "POST") != route->post)
        return Lane::Inline;
    return route->lane;
}

void ApiRouter::Dispatch(const ApiRequest& req, ApiResponse& res) const {
    const Route* route = Find(req);
    if (!route)
        return Reply::Fail(res, 404, "Not Found");
    // Only POST is told from the rest, so a HEAD request passes as a GET.
    if ((req.method == "POST") != route->post)
        return Reply::Fail(res, 405, "Method Not Allowed: use " + std::string(route->post ? "POST" : "GET"));
    if (route->post && req.has_header(idempotencyHeader))
        return DispatchOnce(*route, req, res);
    route->handler(req, res);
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
            // The whole content: answers in parts (sync, map) are replayed whole.
            return IdempotencyCache::Answer{res.status, res.get_header_value("Content-Type"), res.Content()};
        },
        &replayed);
    // When the handler ran in this call, res already holds its answer, headers included. Otherwise
    // res is still untouched and is filled from the cache's answer, which is marked as a replay
    // only if the cache reports one.
    if (handled)
        return;
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType.empty() ? "application/json" : answer.contentType);
    if (replayed)
        res.set_header("Idempotent-Replayed", "true");
}

} // namespace pixora::server
