#include "server/http/ApiServer.h"

#include "server/http/AnalyticsRoutes.h"

#include "engine/Log.h"
#include "server/http/AccountRoutes.h"
#include "server/http/ContentRoutes.h"
#include "server/http/HealthRoutes.h"
#include "server/http/LiveRoutes.h"
#include "server/http/MapRoutes.h"
#include "server/http/PlayRoutes.h"
#include "server/http/Reply.h"
#include "server/http/SocialRoutes.h"
#include "server/store/Store.h"

#include <chrono>

namespace pixora::server {

ApiServer::ApiServer(Game& game, const EndpointTable& endpoints, const HttpSettings& settings)
    : settings(settings), support(game, settings.registrations),
      engine(settings,
             [this](ApiRequest req, SessionHost::Answered answered) {
                 Dispatch(std::move(req), std::move(answered));
             }),
      storeWork("store", settings.storeThreads), readWork("reads", settings.readThreads),
      // One thread per hash that may run at once: a hash never waits for a
      // slot there, and the sign-ins beyond them wait in this pool's queue.
      hashWork("hashing", game.Settings().accounts.parallelHashes) {
    AccountRoutes::Add(router, endpoints, support);
    SocialRoutes::Add(router, endpoints, support);
    MapRoutes::Add(router, endpoints, support);
    PlayRoutes::Add(router, endpoints, support);
    LiveRoutes::Add(router, endpoints, support);
    AnalyticsRoutes::Add(router, support);
    if (!settings.contentDir.empty())
        ContentRoutes::Add(router, settings.contentDir);
    HealthRoutes::Add(router, game.context.store, [this] { return engine.Stopping(); });
    // Repeats are answered after a restart, and by every instance on one database.
    router.Idempotency().KeepIn(game.context.store, [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    });
}

void ApiServer::Serve(const ApiRequest& req, ApiResponse& res) const {
    try {
        router.Dispatch(req, res);
    } catch (const std::exception& e) {
        Log::Error("server: " + req.method + " " + req.path + " failed: " + e.what());
        res = ApiResponse{};
    } catch (...) {
        Log::Error("server: " + req.method + " " + req.path + " failed: unknown error");
        res = ApiResponse{};
    }
    if (res.status < 0)
        Reply::Fail(res, 500, "Internal server error");
    if (res.status < 400)
        return;
    std::string line = "server: " + req.method + " " + req.path + " -> " + std::to_string(res.status) + " " +
                       res.Content().substr(0, 200);
    if (res.status >= 500)
        Log::Error(line);
    else
        Log::Info(line);
}

void ApiServer::Dispatch(ApiRequest req, SessionHost::Answered answered) {
    const ApiRouter::Lane lane = router.LaneOf(req);
    auto run = [this, req = std::move(req), answered = std::move(answered)] {
        ApiResponse res;
        Serve(req, res);
        AnswerEncoding::Encoded encoded;
        // The connection waits for an answer whatever happens (out of memory
        // while compressing): it always gets one.
        try {
            encoded = AnswerEncoding::Encode(req, std::move(res));
        } catch (const std::exception& e) {
            Log::Error("server: the answer to " + req.method + " " + req.path +
                       " could not be written: " + e.what());
            encoded = AnswerEncoding::Refusal(500, "Internal server error");
        }
        answered(std::move(encoded));
    };
    if (lane == ApiRouter::Lane::Inline)
        return run();
    TaskPool& pool = lane == ApiRouter::Lane::Hashing ? hashWork
                     : lane == ApiRouter::Lane::Read  ? readWork
                                                      : storeWork;
    pool.Post(std::move(run));
}

std::string ApiServer::Address() const {
    bool tls = !settings.certFile.empty();
    return std::string(tls ? "https" : "http") + "://" + settings.host + ":" + std::to_string(engine.Port()) +
           "/";
}

} // namespace pixora::server
