/*
 * Makes random sign-in tokens and the digests by which they are stored.
 */
#include "server/game/TokenCodec.h"

#include <sodium.h>

#include <cstdlib>

namespace pixora::server {

std::string TokenCodec::NewToken() {
    // Repeated calls are fine: sodium_init returns 1 when already initialised.
    if (sodium_init() < 0)
        std::abort(); // no safe randomness: nothing here may run
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    return std::string(hex, sizeof bytes * 2);
}

std::string TokenCodec::Hash(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    // The digest may contain zero bytes, so its length is passed explicitly.
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

} // namespace pixora::server
