#pragma once

#include <random>
#include <string>

namespace pixora {

// Makes the Idempotency-Key of each state-changing call: 128 random bits in
// the form of a UUID (version 4). The generator is seeded with 128 bits from
// the kernel's random pool, so the many generators a process makes at once
// (a load tool's thousands of players) never share a stream: seeded with one
// 32-bit draw of the default device, two in a few hundred did on one machine,
// and a server that keeps keys per address refused the second player's
// registration as a reuse.
class IdempotencyKeys {
public:
    IdempotencyKeys();

    std::string Next();

private:
    std::mt19937_64 random;
};

} // namespace pixora
