/*
 * Looks up a request header, returning a copy so the result does not depend on the request's
 * lifetime.
 */
#include "server/http/ApiRequest.h"

namespace pixora::server {

std::string ApiRequest::get_header_value(std::string_view name, std::string_view fallback) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string(fallback) : it->second;
}

} // namespace pixora::server
