#pragma once

#include <string>

namespace pixora {

// Transport settings from configuration.
struct HttpSettings {
    // CA bundle to verify servers against; empty = the system's store.
    std::string caFile;
    // Limit for establishing a connection; 0 = libcurl's default.
    long connectTimeoutMs = 0;
    // Limit for a whole transfer; 0 = none (the game client sets none).
    long timeoutMs = 0;
    // Keep connections alive between requests, as the game client does;
    // false opens a new connection for every request (load tools compare both).
    bool reuseConnections = true;
};

} // namespace pixora
