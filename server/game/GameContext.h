#pragma once

#include "server/game/AccountRules.h"
#include "server/game/EnergyRules.h"
#include "server/game/GameClock.h"
#include "server/game/GameSettings.h"
#include "server/game/MapSettleTurns.h"
#include "server/game/MiningRules.h"
#include "server/game/PasswordHasher.h"
#include "server/game/PlayerNames.h"
#include "server/game/PresenceTracker.h"
#include "server/game/RandomSource.h"
#include "server/game/SignInLimiter.h"

namespace pixora::server {

class Store;

// What every game service shares: the store, the settings with their rules,
// the clock, chance, and the in-memory state of a running server.
class GameContext {
public:
    GameContext(Store& store, const GameSettings& settings, GameClock clock, RandomSource& random)
        : store(store), settings(settings), clock(std::move(clock)), random(random),
          hasher(settings.accounts.fastHashing ? PasswordHasher::Cost::Minimum
                                               : PasswordHasher::Cost::Interactive,
                 settings.accounts.parallelHashes),
          limiter(settings.accounts.failuresPerAccount, settings.accounts.failuresPerAddress,
                  settings.accounts.failureWindowSeconds),
          presence(2.0 * settings.presence.listSeconds), energy(this->settings.energy),
          mining(this->settings.mining), accounts(this->settings.accounts) {
        ShareIfStoreIsShared();
    }
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    double Now() const { return clock(); }
    // Servers that share their database share who is online and the
    // sign-in failure counts through it.
    void ShareIfStoreIsShared();

    Store& store;
    const GameSettings settings;
    GameClock clock;
    RandomSource& random;
    PasswordHasher hasher;
    SignInLimiter limiter;
    PresenceTracker presence;
    EnergyRules energy;
    MiningRules mining;
    AccountRules accounts;
    // A quarter of a second late is not seen: the client counts a mining's
    // end on its own clock and syncs every 3 s.
    MapSettleTurns mapSettling{0.25};
    PlayerNames names;
};

} // namespace pixora::server
