/*
 * Edits an answer's headers and content, and measures or joins the content, which is `body`
 * followed by the parts in order.
 */
#include "server/http/ApiResponse.h"

namespace pixora::server {

std::string ApiResponse::get_header_value(std::string_view name, std::string_view fallback) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string(fallback) : it->second;
}

void ApiResponse::set_header(std::string_view name, std::string_view value) {
    // The map can hold several values under one name, so the whole range goes before the new value
    // is added.
    auto [from, to] = headers.equal_range(name);
    headers.erase(from, to);
    headers.emplace(std::string(name), std::string(value));
}

void ApiResponse::set_content(std::string content, std::string_view contentType) {
    set_header("Content-Type", contentType);
    body = std::move(content);
    // Without this, parts from earlier content would still be sent after the new body.
    parts.clear();
}

std::string ApiResponse::Content() const {
    std::string content;
    content.reserve(ContentSize());
    content.append(body);
    for (const BodyPart& part : parts)
        content.append(part.Text());
    return content;
}

size_t ApiResponse::ContentSize() const {
    size_t size = body.size();
    for (const BodyPart& part : parts)
        size += part.Text().size();
    return size;
}

} // namespace pixora::server
