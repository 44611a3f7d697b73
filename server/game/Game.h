/*
 * Ties one GameContext to the services that work on it, so they share a store, clock, settings and
 * in-memory state. Callers reach the rules through the public service members.
 */
#pragma once

#include "server/game/AccountService.h"
#include "server/game/AnalyticsService.h"
#include "server/game/EnergyService.h"
#include "server/game/GameContext.h"
#include "server/game/MapService.h"
#include "server/game/MiningService.h"
#include "server/game/SocialService.h"
#include "server/game/SyncService.h"

namespace pixora::server {

// The rules of the game over one store: every service a request can reach.
class Game {
public:
    // The store and the random source are kept by reference and must outlive the Game; the
    // settings are copied.
    Game(Store& store, const GameSettings& settings, GameClock clock, RandomSource& random)
        : context(store, settings, std::move(clock), random), accounts(context), maps(context),
          mining(context), energy(context), sync(context), social(context), analytics(context) {}

    double Now() const { return context.Now(); }
    const GameSettings& Settings() const { return context.settings; }

    // Stays declared before the services: members are built in declaration order, and each service
    // takes this context in its constructor.
    GameContext context;
    AccountService accounts;
    MapService maps;
    MiningService mining;
    EnergyService energy;
    SyncService sync;
    SocialService social;
    AnalyticsService analytics;
};

} // namespace pixora::server
