/*
 * Creates and checks argon2id password strings through libsodium, with both operations sharing one
 * set of slots around the costly call.
 */
#include "server/game/PasswordHasher.h"

#include <sodium.h>

#include <cstdlib>

#include <algorithm>

namespace pixora::server {

// The clamp keeps the count within the semaphore's maximum; a count of 0 would make every call
// wait forever.
PasswordHasher::PasswordHasher(Cost cost, int parallel)
    : opsLimit(cost == Cost::Minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE),
      memLimit(cost == Cost::Minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE),
      slots(std::clamp(parallel, 1, 1024)) {
    if (sodium_init() < 0)
        std::abort(); // no safe randomness: nothing here may run
}

std::string PasswordHasher::Hash(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    slots.acquire();
    int rc = crypto_pwhash_str_alg(out, password.data(), password.size(), opsLimit, memLimit,
                                   crypto_pwhash_ALG_ARGON2ID13);
    slots.release();
    return rc == 0 ? std::string(out) : std::string();
}

bool PasswordHasher::Verify(std::string_view encodedHash, std::string_view password) {
    // The text and its terminating zero must both fit the buffer, so a length equal to the buffer
    // size is refused too.
    if (encodedHash.empty() || encodedHash.size() >= crypto_pwhash_STRBYTES)
        return false;
    char stored[crypto_pwhash_STRBYTES] = {};
    std::copy(encodedHash.begin(), encodedHash.end(), stored);
    slots.acquire();
    // The cost is read from the encoded string, so hashes made at another cost still verify.
    int rc = crypto_pwhash_str_verify(stored, password.data(), password.size());
    slots.release();
    return rc == 0;
}

} // namespace pixora::server
