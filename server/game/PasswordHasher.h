#pragma once

#include <semaphore>
#include <string>
#include <string_view>

namespace pixora::server {

// Password hashes with argon2id. A hash at the normal cost takes about 90 ms
// and 64 MiB, so only a few run at once; the rest wait their turn instead of
// exhausting memory under a burst of sign-ins.
class PasswordHasher {
public:
    enum class Cost { Interactive, Minimum };

    PasswordHasher(Cost cost, int parallel);

    // The encoded hash (algorithm, parameters and salt included); empty when
    // hashing failed (out of memory).
    std::string Hash(std::string_view password);
    bool Verify(std::string_view encodedHash, std::string_view password);

private:
    unsigned long long opsLimit;
    size_t memLimit;
    std::counting_semaphore<1024> slots;
};

} // namespace pixora::server
