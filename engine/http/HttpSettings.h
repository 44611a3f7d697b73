#pragma once

#include <string>

namespace pixora {

// Transport settings from configuration.
struct HttpSettings {
    // CA bundle to verify servers against; empty = the system's store.
    std::string caFile;
    // Limit for establishing a connection; 0 = libcurl's default.
    long connectTimeoutMs = 0;
};

} // namespace pixora
