#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pixora {

enum class HttpMethod { Get, Post };

// One request as the transport sends it.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent only with POST; a POST without body sends an empty one.
    std::string body;
};

} // namespace pixora
