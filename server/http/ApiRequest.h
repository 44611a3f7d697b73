#pragma once

#include "server/http/HeaderMap.h"

#include <string>
#include <string_view>

namespace pixora::server {

// A request as the routes see it, whichever network layer read it: the
// method, the path without its query, the headers, the whole body and the
// peer's address.
struct ApiRequest {
    std::string method;
    std::string path;
    // What follows the path's "?", as sent (empty when none).
    std::string query;
    HeaderMap headers;
    std::string body;
    std::string remote_addr;

    bool has_header(std::string_view name) const { return headers.find(name) != headers.end(); }
    // The first value of the header, or `fallback` when there is none.
    std::string get_header_value(std::string_view name, std::string_view fallback = {}) const;
};

} // namespace pixora::server
