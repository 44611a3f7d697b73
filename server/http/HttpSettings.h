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
    // Threads serving every connection. A connection holds one only while
    // its request is answered (a password hash holds one for about 90 ms),
    // so a few serve thousands of kept-alive clients.
    int threads = 8;
    int keepAliveSeconds = 5;
    int keepAliveMaxRequests = 100000;
    int readTimeoutSeconds = 5;
    int writeTimeoutSeconds = 5;
    size_t maxBodyBytes = 64 * 1024;
    // The published content served to the client's content patcher.
    std::string contentDir;
};

} // namespace pixora::server
