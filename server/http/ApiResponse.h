#pragma once

#include "server/http/HeaderMap.h"

#include <string>
#include <string_view>

namespace pixora::server {

// An answer as the routes write it; the network layer sends it. A status of
// -1 means no route answered yet.
struct ApiResponse {
    int status = -1;
    HeaderMap headers;
    std::string body;

    bool has_header(std::string_view name) const { return headers.find(name) != headers.end(); }
    std::string get_header_value(std::string_view name, std::string_view fallback = {}) const;
    // Replaces every value of the header with this one.
    void set_header(std::string_view name, std::string_view value);
    // The body and its Content-Type.
    void set_content(std::string content, std::string_view contentType);
};

} // namespace pixora::server
