#pragma once

#include <string_view>

namespace pixora {

// Standard reason phrases of HTTP status codes.
class HttpStatus {
public:
    // "Unauthorized" for 401; "" for codes without a standard phrase.
    static std::string_view ReasonPhrase(int status);
};

} // namespace pixora
