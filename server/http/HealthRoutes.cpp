#include "server/http/HealthRoutes.h"

#include "server/http/Reply.h"
#include "server/store/Store.h"

namespace pixora::server {

void HealthRoutes::Add(ApiRouter& router, Store& store, std::function<bool()> draining) {
    auto ok = [](const ApiRequest&, ApiResponse& res) { Reply::Json(res, 200, R"({"status":"ok"})"); };
    router.Add(healthPath, false, ok, ApiRouter::Lane::Inline);
    router.Add(livePath, false, ok, ApiRouter::Lane::Inline);
    // The store is asked on its own lane: a database that hangs holds a store
    // thread, never a network one.
    router.Add(readyPath, false,
               [&store, draining = std::move(draining)](const ApiRequest&, ApiResponse& res) {
                   if (draining())
                       return Reply::Json(res, 503, R"({"status":"draining"})");
                   if (!store.Answers())
                       return Reply::Json(res, 503, R"({"status":"store unavailable"})");
                   Reply::Json(res, 200, R"({"status":"ready"})");
               });
}

} // namespace pixora::server
