/*
 * Accepts a batch of analytics, hands it to the analytics service with the sender's address, and
 * answers with the stored count or the service's error.
 */
#include "server/http/AnalyticsRoutes.h"

#include "protocol/records/AnalyticsBatch.h"

namespace pixora::server {

void AnalyticsRoutes::Add(ApiRouter& router, RouteSupport& s) {
    router.Add(path, true, [&s](const ApiRequest& req, ApiResponse& res) {
        AnalyticsBatch batch;
        if (!RouteSupport::ReadBody(req, res, batch))
            return;
        Outcome<int> stored = s.game.analytics.Record(batch, req.remote_addr);
        if (!stored.Ok())
            return Reply::Error(res, stored.Error());
        // A count of 3 gives {"stored":3}; a number needs no escaping, so the text is joined
        // directly.
        Reply::Json(res, 200, "{\"stored\":" + std::to_string(stored.Value()) + "}");
    });
}

} // namespace pixora::server
