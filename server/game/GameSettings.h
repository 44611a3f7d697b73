#pragma once

#include "protocol/records/AccountLimits.h"

#include <string>

namespace pixora::server {

// Every number the rules use; config/server.toml sets them, these are the
// defaults. Times are seconds of the game clock.
struct EnergySettings {
    int maxJams = 8;
    int cycleSeconds = 120; // one jam back per cycle...
    int minFruits = 3;      // ...while the player holds at least this many fruits
    int fruitsPerJam = 1;   // fruits a jam that comes back costs
    int bonusJams = 3;      // the jam bonus, for players with no jam
    int bonusCooldownSeconds = 900;
    int maxFruits = 24;
    int startJams = 8;
    int startFruits = 6;

    bool operator==(const EnergySettings&) const = default;
};

struct MiningSettings {
    int miningSeconds = 60;
    int maxInFlight = 15; // pixels a player mines or queues at once
    // Tap-tap: one request takes 1 to this many seconds off (the wire rule of
    // MineTimerBody, whatever the total below says).
    static constexpr int maxReduceSecondsPerRequest = 30;
    int maxReduceSeconds = 30; // tap-tap: most seconds one mining can lose in all
    int fruitCellLow = 1;      // fruits a fruit cell gives
    int fruitCellHigh = 3;
    // Minings one request settles on a map at most (a slice of a backlog,
    // some 50 ms of work); the rest is left to the next reads.
    int settleSlice = 512;

    bool operator==(const MiningSettings&) const = default;
};

struct PresenceSettings {
    int onlineSeconds = 10;       // seen this recently = online
    int listSeconds = 300;        // seen this recently = listed among the players on a map
    int persistEverySeconds = 60; // how often "last online" reaches the database

    bool operator==(const PresenceSettings&) const = default;
};

struct AccountSettings {
    int minUsername = static_cast<int>(AccountLimits::minUsername); // UTF-16 units
    int maxUsername = static_cast<int>(AccountLimits::maxUsername);
    int minPassword = static_cast<int>(AccountLimits::minPassword);
    int maxPassword = static_cast<int>(AccountLimits::maxPassword);
    int maxEmail = static_cast<int>(AccountLimits::maxEmail);
    bool fastHashing = false; // argon2id at its minimum cost: for tests only
    int parallelHashes = 4;   // each hash takes 64 MiB at the normal cost
    int failuresPerAccount = 5;
    int failuresPerAddress = 20;
    int failureWindowSeconds = 900;

    bool operator==(const AccountSettings&) const = default;
};

struct MapSettingsLimits {
    int maxSide = 1000;
    int maxCells = 1000000;
    int fruitPercent = 2; // share of fruit cells in a new map

    bool operator==(const MapSettingsLimits&) const = default;
};

struct GameSettings {
    EnergySettings energy;
    MiningSettings mining;
    PresenceSettings presence;
    AccountSettings accounts;
    MapSettingsLimits maps;

    bool operator==(const GameSettings&) const = default;
};

} // namespace pixora::server
