#include "server/http/ApiServer.h"

#include "engine/Log.h"
#include "server/http/AccountRoutes.h"
#include "server/http/MapRoutes.h"
#include "server/http/PlayRoutes.h"
#include "server/http/Reply.h"
#include "server/http/SocialRoutes.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <sys/socket.h>
#include <thread>

namespace pixora::server {
namespace {

std::string RefusalText(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Request body is too large";
    case 414:
        return "Request address is too long";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request headers are too large";
    case 500:
        return "Internal server error";
    default:
        return "Request refused";
    }
}

// Hands a finished answer to the HTTP library.
void Send(ApiResponse& from, httplib::Response& to) {
    to.status = from.status;
    for (auto& [name, value] : from.headers)
        to.set_header(name.c_str(), value);
    to.body = std::move(from.body);
}

void SendRefusal(httplib::Response& to, int status, std::string_view detail) {
    ApiResponse refusal;
    Reply::Fail(refusal, status, detail);
    Send(refusal, to);
}

} // namespace

ApiServer::ApiServer(Game& game, const EndpointTable& endpoints, const HttpSettings& settings)
    : game(game), settings(settings), support(game) {
    AccountRoutes::Add(router, endpoints, support);
    SocialRoutes::Add(router, endpoints, support);
    MapRoutes::Add(router, endpoints, support);
    PlayRoutes::Add(router, endpoints, support);
    router.Add(healthPath, false,
               [](const ApiRequest&, ApiResponse& res) { Reply::Json(res, 200, R"({"status":"ok"})"); });
    if (!settings.certFile.empty() || !settings.keyFile.empty())
        server = std::make_unique<httplib::SSLServer>(settings.certFile.c_str(), settings.keyFile.c_str());
    else
        server = std::make_unique<httplib::Server>();
    Configure();
}

ApiServer::~ApiServer() {
    Stop();
}

void ApiServer::Configure() {
    int threads = std::max(2, settings.threads);
    server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server->set_tcp_nodelay(true);
    server->set_keep_alive_timeout(settings.keepAliveSeconds);
    server->set_keep_alive_max_count(static_cast<size_t>(std::max(1, settings.keepAliveMaxRequests)));
    server->set_read_timeout(settings.readTimeoutSeconds, 0);
    server->set_write_timeout(settings.writeTimeoutSeconds, 0);
    server->set_payload_max_length(settings.maxBodyBytes);
    // The HTTP library listens with a backlog of 5, which drops connections
    // when many clients connect at once; the socket is noted here so Bind
    // can raise it.
    server->set_socket_options([this](int sock) {
        httplib::default_socket_options(sock);
        listenSocket = sock;
    });

    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
        ApiRequest request;
        request.method = req.method;
        request.path = req.path;
        request.remote_addr = req.remote_addr;
        request.body = req.body;
        for (const auto& [name, value] : req.headers)
            request.headers.emplace(name, value);
        ApiResponse response;
        router.Dispatch(request, response);
        Send(response, res);
    };
    server->Get(".*", dispatch);
    server->Post(".*", dispatch);
    server->set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown error";
            try {
                if (ep)
                    std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            Log::Error("server: " + req.method + " " + req.path + " failed: " + what);
            SendRefusal(res, 500, "Internal server error");
        });
    // Refusals made by the HTTP layer itself (too large, malformed request,
    // unsupported method) get the same kind of body as the game's own.
    server->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            SendRefusal(res, res.status, RefusalText(res.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        if (res.status < 400)
            return;
        std::string line = "server: " + req.method + " " + req.path + " -> " + std::to_string(res.status) +
                           " " + res.body.substr(0, 200);
        if (res.status >= 500)
            Log::Error(line);
        else
            Log::Info(line);
    });
}

bool ApiServer::Bind(std::string* error) {
    if (!server->is_valid()) {
        if (error)
            *error = "cannot use the TLS certificate " + settings.certFile + " with key " + settings.keyFile;
        return false;
    }
    if (settings.port == 0) {
        port = server->bind_to_any_port(settings.host);
    } else {
        port = server->bind_to_port(settings.host, settings.port) ? settings.port : -1;
    }
    if (port <= 0) {
        if (error)
            *error = "cannot listen on " + settings.host + ":" + std::to_string(settings.port);
        return false;
    }
    if (listenSocket >= 0 && ::listen(listenSocket, SOMAXCONN) != 0)
        Log::Warning("server: cannot raise the listen backlog; bursts of new connections may wait");
    return true;
}

std::string ApiServer::Address() const {
    bool tls = !settings.certFile.empty();
    return std::string(tls ? "https" : "http") + "://" + settings.host + ":" + std::to_string(port) + "/";
}

void ApiServer::Run() {
    started = true;
    if (!stopRequested)
        server->listen_after_bind();
    finished = true;
}

void ApiServer::Stop() {
    stopRequested = true;
    if (!server)
        return;
    // The HTTP library ignores a stop that comes before its accept loop
    // runs, so it is repeated until Run has returned.
    server->stop();
    while (started && !finished) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server->stop();
    }
}

} // namespace pixora::server
