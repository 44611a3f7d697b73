#include "server/http/ApiResponse.h"

namespace pixora::server {

std::string ApiResponse::get_header_value(std::string_view name, std::string_view fallback) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string(fallback) : it->second;
}

void ApiResponse::set_header(std::string_view name, std::string_view value) {
    auto [from, to] = headers.equal_range(name);
    headers.erase(from, to);
    headers.emplace(std::string(name), std::string(value));
}

void ApiResponse::set_content(std::string content, std::string_view contentType) {
    set_header("Content-Type", contentType);
    body = std::move(content);
}

} // namespace pixora::server
