#pragma once

#include <string>
#include <string_view>

namespace pixora::server {

// Sign-in tokens: 32 random bytes as 64 hex digits. Only their SHA-256 is
// stored, which is enough for tokens this long (no salt or slow hash needed).
class TokenCodec {
public:
    static std::string NewToken();
    // The 32 raw bytes of the token's SHA-256.
    static std::string Hash(std::string_view token);
};

} // namespace pixora::server
