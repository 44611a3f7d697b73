#pragma once

#include "tests/support/ConnectedWorld.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixora {

class EnergyJams;
class WebSystem;

// The game scene's energy display (shared UI, map hub, economy bar, popups)
// on a headless engine against a scripted server. Random draws come from
// `draws` in turn (0.99, no offer, once they run out).
class EconomyWorld : public ConnectedWorld {
public:
    static constexpr std::string_view bar = "GameScene/EconomyBar";
    static constexpr std::string_view layer = "GameScene/UI";
    static constexpr int32_t playerId = 42;

    EconomyWorld();

    EnergyJams& Jams() { return *jams; }
    WebSystem& Web() { return *web; }

    void Load();
    // The sync record's fruit count, which the warnings test.
    void SetSyncFruits(int32_t fruits);

    std::vector<double> draws;

private:
    EnergyJams* jams = nullptr;
    WebSystem* web = nullptr;
    size_t nextDraw = 0;
};

} // namespace pixora
