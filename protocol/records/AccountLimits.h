#pragma once

#include "protocol/records/EmailPattern.h"

#include <cstddef>

namespace pixora {

// The lengths of an account's texts, in UTF-16 units, as the game ships them:
// the client's screens check the minimums as the player types, and they are
// the server's defaults (its settings file may change them for the server).
struct AccountLimits {
    static constexpr size_t minUsername = 3;
    static constexpr size_t maxUsername = 32;
    static constexpr size_t minPassword = 8;
    static constexpr size_t maxPassword = 128;
    static constexpr size_t maxEmail = EmailPattern::defaultMaxLength;
};

} // namespace pixora
