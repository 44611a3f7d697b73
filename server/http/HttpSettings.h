#pragma once

#include <cstddef>
#include <string>

namespace pixora::server {

// How the server listens: address, TLS files and the connection limits.
struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 8787; // 0 picks a free port
    std::string certFile;
    std::string keyFile;
    // Every kept-alive connection holds a worker while it is open, so the
    // pool must be larger than the number of clients kept alive at once.
    int threads = 64;
    int keepAliveSeconds = 5;
    int keepAliveMaxRequests = 100000;
    int readTimeoutSeconds = 5;
    int writeTimeoutSeconds = 5;
    size_t maxBodyBytes = 64 * 1024;
    // The published content served to the client's content patcher.
    std::string contentDir;
};

} // namespace pixora::server
