#include "protocol/IdempotencyKeys.h"

#include <cstdint>
#include <cstdio>
#include <exception>

namespace pixora {
namespace {

std::mt19937_64 Seeded(std::random_device& device) {
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
}

// The kernel's pool where there is one: the standard library's default
// device reads the processor's generator, which on some virtual machines
// gives the same draw twice in a row about once in 700.
std::mt19937_64 Seeded() {
    try {
        std::random_device device("/dev/urandom");
        return Seeded(device);
    } catch (const std::exception&) {
        std::random_device device;
        return Seeded(device);
    }
}

} // namespace

IdempotencyKeys::IdempotencyKeys() : random(Seeded()) {}

std::string IdempotencyKeys::Next() {
    uint64_t high = random();
    uint64_t low = random();
    high = (high & ~0xF000ull) | 0x4000ull;
    low = (low & ~(3ull << 62)) | (2ull << 62);
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

} // namespace pixora
