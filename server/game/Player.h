#pragma once

#include "server/game/Counters.h"

#include <optional>
#include <string>

namespace pixora::server {

// A player account as the rules see it. Times are Unix seconds on the game
// clock. The password hash is kept apart (only sign-in code reads it).
struct Player {
    int id = 0;
    std::string username;
    std::string email;
    bool dev = false;
    double createdAt = 0;
    std::optional<double> lastLogin;
    std::optional<double> lastOnline;
    std::optional<double> lastMined;
    int locMapId = 0;
    Counters counters;
    // Start of the running jam cycle; empty while jams cannot come back
    // (full, or too few fruits).
    std::optional<double> jamAnchor;
    std::optional<double> bonusAt;
    std::string pushPlayerId;
};

} // namespace pixora::server
