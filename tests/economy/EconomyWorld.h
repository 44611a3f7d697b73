#pragma once

#include "engine/Config.h"
#include "engine/http/HttpTransport.h"
#include "protocol/EndpointConfig.h"
#include "protocol/RequestLayer.h"
#include "scenes/SceneServices.h"
#include "sdk/push/PushNotifications.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/ScriptedServer.h"

#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class EnergyJams;
class WebSystem;

// The game scene's energy display (shared UI, map hub, economy bar, popups)
// on a headless engine against a scripted server. Random draws come from
// `draws` in turn (0.99, no offer, once they run out).
class EconomyWorld {
public:
    static constexpr std::string_view bar = "GameScene/EconomyBar";
    static constexpr std::string_view layer = "GameScene/UI";
    static constexpr int32_t playerId = 42;

    EconomyWorld();
    ~EconomyWorld();

    HeadlessWorld& World() { return world; }
    ScriptedServer& Server() { return server; }
    CaptureLogSink& Log() { return world.Log(); }
    EnergyJams& Jams() { return *jams; }
    WebSystem& Web() { return *web; }

    void Load();
    // The sync record's fruit count, which the warnings test.
    void SetSyncFruits(int32_t fruits);
    bool Shown(std::string_view path) { return world.IsShown(path); }
    std::string TextAt(std::string_view path) { return world.TextAt(path); }

    std::vector<double> draws;

private:
    void Settle();

    HeadlessWorld world;
    ScriptedServer server;
    Config config;
    HttpTransport transport;
    RequestLayer requests;
    EndpointConfig endpoints;
    PushNotifications push;
    SceneServices services;
    EnergyJams* jams = nullptr;
    WebSystem* web = nullptr;
    size_t nextDraw = 0;
    int hook = 0;
};

} // namespace pixora
