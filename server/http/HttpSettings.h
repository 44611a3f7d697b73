#pragma once

#include "server/http/RegistrationLimiter.h"
#include "server/http/TrustedProxies.h"

#include <cstddef>
#include <string>

namespace pixora::server {

// How the server listens: address, TLS files and the connection limits.
struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 8787; // 0 picks a free port
    std::string certFile;
    std::string keyFile;
    // Threads reading and writing every connection; they never wait, so a
    // few serve thousands of kept-alive clients.
    int threads = 8;
    // Threads running the routes that wait for the database (one database
    // connection each at most).
    int storeThreads = 16;
    // Threads running the routes that only read (ApiRouter::Lane::Read), so
    // that reads answer while every store thread waits on a locked write.
    int readThreads = 4;
    int keepAliveSeconds = 5;
    int keepAliveMaxRequests = 100000;
    int readTimeoutSeconds = 5;
    int writeTimeoutSeconds = 5;
    // On a stop, how long the requests in flight (and their answers) get to
    // finish before the rest are cut off.
    int drainTimeoutSeconds = 30;
    size_t maxBodyBytes = 64 * 1024;
    // The answers of every connection together, waiting to be written or
    // being made; requests beyond wait for their turn.
    size_t maxQueuedAnswerBytes = 256 * 1024 * 1024;
    RegistrationLimiter::Limits registrations;
    // The load balancers whose word on a client's address is taken, and
    // whether they open each connection with a PROXY protocol line.
    TrustedProxies trustedProxies;
    bool proxyProtocol = false;
    // A listener of its own for /metrics and the health checks (-1: none,
    // 0: a free port). Without one, /metrics is served on the main listener
    // only when that listens on a loopback address.
    std::string metricsHost = "127.0.0.1";
    int metricsPort = -1;
    // The web console's files (empty: no console).
    std::string consoleDir;
    // The published content served to the client's content patcher.
    std::string contentDir;
};

} // namespace pixora::server
