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

void ApiRouter::Dispatch(const ApiRequest& req, ApiResponse& res) const {
    auto it = routes.find(req.path);
    if (it == routes.end())
        return Reply::Fail(res, 404, "Not Found");
    if ((req.method == "POST") != it->second.post)
        return Reply::Fail(res, 405,
                           "Method Not Allowed: use " + std::string(it->second.post ? "POST" : "GET"));
    it->second.handler(req, res);
}

} // namespace pixora::server
