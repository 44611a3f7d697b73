#pragma once

#include "server/game/Game.h"
#include "server/http/ApiRouter.h"
#include "server/http/EndpointTable.h"
#include "server/http/HealthRoutes.h"
#include "server/http/HttpEngine.h"
#include "server/http/HttpSettings.h"
#include "server/http/RequestMetrics.h"
#include "server/http/RouteSupport.h"
#include "server/http/TaskPool.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace pixora::server {

// The game's HTTP(S) interface: every endpoint of the endpoint table, a
// health check, and answers for everything that goes wrong before a route
// runs (unknown path, oversized body, broken request) or inside one.
// Routes run off the network threads, on the pool of their lane (see
// ApiRouter::Lane): password hashes on one, database work on another, so
// that neither a burst of sign-ins nor a slow database holds up the reading
// and writing of every other connection.
class ApiServer {
public:
    static constexpr const char* healthPath = HealthRoutes::healthPath;

    ApiServer(Game& game, const EndpointTable& endpoints, const HttpSettings& settings);

    // Binds the listening sockets; false with a reason when it cannot (bad
    // certificate, port taken).
    bool Bind(std::string* error);
    int Port() const { return engine.Port(); }
    // "http://HOST:PORT/" (https with TLS).
    std::string Address() const;
    // "http://HOST:PORT/metrics" of the metrics listener, or of the main
    // one when that serves them; empty when neither does.
    std::string MetricsAddress() const;
    // Serves until Stop; in-flight requests finish first.
    void Run();
    // Ends Run, from any thread, also when Run is only about to begin (a
    // stop signal right after the ready line); returns once Run has ended
    // or when it will return at once.
    void Stop();
    // Takes the settings that change at run time from `fresh`: the trusted
    // proxies and the PROXY protocol (for new connections), the
    // registration limits and the content folder. Every other field of it
    // is left as the server started (ServerConfig::TakenOnReload names the
    // same settings).
    void Reload(const HttpSettings& fresh);
    // Answers one request without the network, exactly as a route would
    // (the fuzz target's way in). Exceptions pass through.
    void Handle(const ApiRequest& req, ApiResponse& res) const { router.Dispatch(req, res); }

private:
    // A route's answer, with a failure of the route turned into a 500 and
    // refusals logged.
    void Serve(const ApiRequest& req, ApiResponse& res) const;
    void Dispatch(ApiRequest req, SessionHost::Answered answered);

    // The metrics of every route, the metrics route itself included.
    void AddMetrics(ApiRouter& into, const std::string& signInRoute);

    HttpSettings settings;
    RouteSupport support;
    ApiRouter router;
    std::unique_ptr<RequestMetrics> requests;
    std::atomic<uint64_t> replays{0};
    HttpEngine engine;
    // The listener of /metrics and the health checks, when it has one.
    ApiRouter metricsRouter;
    std::unique_ptr<HttpEngine> metricsEngine;
    std::thread metricsServing;
    // After the engine: destroyed first, they finish their tasks while the
    // engine can still take the answers.
    TaskPool storeWork;
    TaskPool readWork;
    TaskPool hashWork;
};

} // namespace pixora::server
