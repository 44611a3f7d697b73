#pragma once

#include "server/game/Game.h"
#include "server/http/ApiRouter.h"
#include "server/http/EndpointTable.h"
#include "server/http/HttpSettings.h"
#include "server/http/RouteSupport.h"

#include <atomic>
#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace pixora::server {

// The game's HTTP(S) interface over cpp-httplib: every endpoint of the
// endpoint table, a health check, and answers for everything that goes wrong
// before a route runs (unknown path, oversized body, broken request).
class ApiServer {
public:
    static constexpr const char* healthPath = "/health";

    ApiServer(Game& game, const EndpointTable& endpoints, const HttpSettings& settings);
    ~ApiServer();

    // Binds the listening socket; false with a reason when it cannot (bad
    // certificate, port taken).
    bool Bind(std::string* error);
    int Port() const { return port; }
    // "http://HOST:PORT/" (https with TLS).
    std::string Address() const;
    // Serves until Stop; in-flight requests finish first.
    void Run();
    // Ends Run, from any thread, also when Run is only about to begin (a
    // stop signal right after the ready line); returns once Run has ended
    // or when it will return at once.
    void Stop();
    // Answers one request without the network, exactly as a route would
    // (the fuzz target's way in). Exceptions pass through.
    void Handle(const ApiRequest& req, ApiResponse& res) const { router.Dispatch(req, res); }

private:
    void Configure();

    Game& game;
    HttpSettings settings;
    RouteSupport support;
    ApiRouter router;
    std::unique_ptr<httplib::Server> server;
    int port = 0;
    int listenSocket = -1;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};

} // namespace pixora::server
