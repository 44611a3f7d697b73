/*
 * Ties the routers, the network engines and the worker pools into one server. The constructor
 * fills the router; afterwards the engine hands each request to Dispatch, which picks the lane,
 * runs Serve there, records the metrics, encodes the response and passes it to the engine's
 * callback. With a metrics port set, a second engine with its own router answers on its network
 * thread and bypasses the pools and the request metrics. Bind must come before Run, and Stop ends
 * the main engine, after which Run shuts the metrics one down.
 */
#include "server/http/ApiServer.h"

#include "server/http/AnalyticsRoutes.h"

#include "engine/Log.h"
#include "server/http/AccountRoutes.h"
#include "server/http/ConsoleRoutes.h"
#include "server/http/ContentRoutes.h"
#include "server/http/HealthRoutes.h"
#include "server/http/LiveRoutes.h"
#include "server/http/MapRoutes.h"
#include "server/http/MetricsRoutes.h"
#include "server/http/PlayRoutes.h"
#include "server/http/Reply.h"
#include "server/http/SocialRoutes.h"
#include "server/store/Store.h"

#include <chrono>

namespace pixora::server {
namespace {

// Metrics are no one's business outside the machine unless the operator
// gives them a listener of their own.
bool ServesMetricsOnMainListener(const std::string& host) {
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

} // namespace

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
    // Read from the engine's current settings at each call, so a folder changed by Reload is
    // picked up without adding the routes again.
    ContentRoutes::Add(router, [this] { return std::filesystem::path(engine.Current()->contentDir); });
    HealthRoutes::Add(router, game.context.store, [this] { return engine.Stopping(); });
    if (!settings.consoleDir.empty())
        ConsoleRoutes::Add(router, endpoints, support, settings.consoleDir);
    if (settings.metricsPort >= 0) {
        HealthRoutes::Add(metricsRouter, game.context.store, [this] { return engine.Stopping(); });
        AddMetrics(metricsRouter, endpoints.PathOf(Endpoint::Login));
        // The second listener starts from the main settings, but speaks plain HTTP without the
        // PROXY protocol, even when the main one uses TLS.
        HttpSettings own = settings;
        own.host = settings.metricsHost;
        own.port = settings.metricsPort;
        own.certFile.clear();
        own.keyFile.clear();
        own.threads = 1;
        own.proxyProtocol = false;
        // Its few requests are answered on its one network thread.
        metricsEngine =
            std::make_unique<HttpEngine>(own, [this](ApiRequest req, SessionHost::Answered answered) {
                ApiResponse res;
                metricsRouter.Dispatch(req, res);
                answered(AnswerEncoding::Encode(req, std::move(res)));
            });
    } else if (ServesMetricsOnMainListener(settings.host)) {
        AddMetrics(router, endpoints.PathOf(Endpoint::Login));
    } else {
        // Dispatch records into requests without a null check, so it must exist even when no
        // listener serves the metrics.
        requests = std::make_unique<RequestMetrics>(router.RouteNames());
    }
    // Repeats are answered after a restart, and by every instance on one database.
    router.Idempotency().KeepIn(game.context.store, [] {
        // Wall-clock seconds, because the times must mean the same to another process; the zero
        // point of a steady clock does not carry over.
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    });
}

void ApiServer::Reload(const HttpSettings& fresh) {
    // Starts from a copy of the settings in force, so fields not named here keep their values, and
    // the engine gets the finished set in one step.
    HttpSettings current = *engine.Current();
    current.trustedProxies = fresh.trustedProxies;
    current.proxyProtocol = fresh.proxyProtocol;
    current.registrations = fresh.registrations;
    current.contentDir = fresh.contentDir;
    support.registrations.SetLimits(fresh.registrations);
    engine.SetCurrent(std::move(current));
}

void ApiServer::AddMetrics(ApiRouter& into, const std::string& signInRoute) {
    // The metrics route is added to its router only at the end of this method, so its name is not
    // in this list yet and is appended by hand.
    std::vector<std::string> names = router.RouteNames();
    names.push_back(MetricsRoutes::metricsPath);
    requests = std::make_unique<RequestMetrics>(names);
    MetricsRoutes::Add(into, {*requests, support, [this] { return engine.OpenConnections(); }, signInRoute,
                              [this] { return replays.load(std::memory_order_relaxed); }});
}

bool ApiServer::Bind(std::string* error) {
    if (!engine.Bind(error))
        return false;
    if (metricsEngine && !metricsEngine->Bind(error)) {
        // The caller may pass null for error. The prefix tells which of the two listeners failed.
        if (error)
            *error = "metrics: " + *error;
        return false;
    }
    return true;
}

void ApiServer::Run() {
    // The metrics listener starts first and stops last, so it can still answer while the main
    // engine finishes its requests.
    if (metricsEngine)
        metricsServing = std::thread([this] { metricsEngine->Run(); });
    engine.Run();
    if (metricsEngine) {
        metricsEngine->Stop();
        metricsServing.join();
    }
}

void ApiServer::Stop() {
    engine.Stop();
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
    // Both catch blocks replace res, so nothing a failed handler had written gets out. A negative
    // status is taken as no answer and becomes a 500.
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
    // The lane must be read before req is moved into the task.
    const ApiRouter::Lane lane = router.LaneOf(req);
    // Taken before queueing, so the recorded time includes the wait for a pool thread.
    const auto began = std::chrono::steady_clock::now();
    auto run = [this, began, req = std::move(req), answered = std::move(answered)] {
        ApiResponse res;
        Serve(req, res);
        // Unknown paths share the one name otherRoute, so requests for made-up paths add no names
        // to the metrics. Route, status and replay header are read before Encode takes res.
        const std::string_view route = router.RouteName(req);
        requests->Observe(route.empty() ? RequestMetrics::otherRoute : route, res.status,
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        if (res.has_header("Idempotent-Replayed"))
            replays.fetch_add(1, std::memory_order_relaxed);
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

std::string ApiServer::MetricsAddress() const {
    if (metricsEngine)
        return "http://" + settings.metricsHost + ":" + std::to_string(metricsEngine->Port()) +
               MetricsRoutes::metricsPath;
    // Address ends in a slash and metricsPath begins with one, so the first character is dropped
    // to avoid doubling it.
    if (router.Has(MetricsRoutes::metricsPath))
        return Address() + std::string(MetricsRoutes::metricsPath).substr(1);
    return {};
}

std::string ApiServer::Address() const {
    bool tls = !settings.certFile.empty();
    return std::string(tls ? "https" : "http") + "://" + settings.host + ":" + std::to_string(engine.Port()) +
           "/";
}

} // namespace pixora::server
