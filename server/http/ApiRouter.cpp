#include "server/http/ApiRouter.h"

#include "server/http/Reply.h"

namespace pixora::server {
namespace {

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

void ApiRouter::AddFolder(const std::string& prefix, Handler handler) {
    folders.emplace_back(prefix, Route{false, std::move(handler)});
}

void ApiRouter::Dispatch(const ApiRequest& req, ApiResponse& res) const {
    const Route* route = nullptr;
    if (auto it = routes.find(req.path); it != routes.end()) {
        route = &it->second;
    } else {
        for (const auto& [prefix, folder] : folders)
            if (req.path.size() > prefix.size() && req.path.starts_with(prefix))
                route = &folder;
    }
    if (!route)
        return Reply::Fail(res, 404, "Not Found");
    if ((req.method == "POST") != route->post)
        return Reply::Fail(res, 405, "Method Not Allowed: use " + std::string(route->post ? "POST" : "GET"));
    route->handler(req, res);
}

} // namespace pixora::server
