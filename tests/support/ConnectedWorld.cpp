/*
 * Wires a headless engine to a server and keeps network answers in step with simulated frames. The
 * constructor points the settings at the given address or the scripted server and hooks Settle
 * into the Http phase, where it blocks until pending answers have arrived. Other functions script
 * canned answers and load scenes by name. The destructor undoes the hook and the scenes while the
 * members they use still exist.
 */
#include "tests/support/ConnectedWorld.h"

#include "engine/Scene.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncData.h"
#include "protocol/records/UserRewards.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pixora {
namespace {

// Returns the config it fills, so the whole load can happen inside a member initialiser.
Config& Loaded(Config& config, const std::string& serverUrl) {
    config.AddDefaultsFile("config/client.toml");
    config.AddDefaultsFile("config/endpoints.toml");
    config.AddText("[endpoints]\nserver_url = \"" + serverUrl + "\"\n", "test", true);
    return config;
}

} // namespace

// Members are built in declaration order: server and config exist before endpoints is initialised
// from them, and services comes last because it is handed the others.
ConnectedWorld::ConnectedWorld(const std::string& serverUrl)
    : transport(world.GetEngine().GetClock()), requests(transport, world.GetEngine().GetClock()),
      endpoints(EndpointConfig::FromConfig(Loaded(config, serverUrl.empty() ? server.BaseUrl() : serverUrl))),
      analytics(world.GetEngine().GetClock(), &transport, {}), services{world.App(),
                                                                        world.Device(),
                                                                        world.Prefs(),
                                                                        world.EncryptedPrefs(),
                                                                        config,
                                                                        requests,
                                                                        endpoints,
                                                                        push,
                                                                        houseAds,
                                                                        analytics,
                                                                        "7"} {
    hook = world.GetEngine().AddFrameHook(FramePhase::Http, [this] { Settle(); });
}

ConnectedWorld::~ConnectedWorld() {
    // The hook captures this, so it is removed before the members it polls go away.
    world.GetEngine().RemoveFrameHook(hook);
    // The scenes' behaviours hold the services (the ad layer among them): they go first.
    world.GetEngine().Scenes().UnloadAll();
    world.GetEngine().FreeDestroyed();
}

// The 10 s cover the whole wait, not each transfer. With 3 transfers in flight of which 1 is a
// stream, the loop runs until 1 is left; on timeout the test is marked failed but the frame
// carries on.
void ConnectedWorld::Settle() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    transport.Poll();
    // An open event stream never finishes; only answers are waited for.
    while (transport.InFlight() > transport.Streams()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "a transfer did not finish within 10 s";
            return;
        }
        transport.WaitForActivity(20);
        transport.Poll();
    }
}

// data is inserted without escaping, so it must already be valid inside a JSON string.
std::string ConnectedWorld::MapJson(int id, int ySize, int xSize, std::string_view data) {
    return "{\"name\":\"Test map\",\"id\":" + std::to_string(id) +
           ",\"status\":\"true\",\"users\":\"1\",\"y_size\":" + std::to_string(ySize) +
           ",\"x_size\":" + std::to_string(xSize) + ",\"data\":\"" + std::string(data) + "\"}";
}

void ConnectedWorld::ScriptQuietGame(ScriptedServer& server) {
    UserRewards rewards;
    rewards.jam = 8;
    rewards.fruit = 10;
    SyncData sync;
    // One cell, matching the 1 x 1 map that MapJson(5) scripts below.
    sync.map_data = "0";
    sync.user_rewards = rewards;
    sync.users_online = "1";
    server.Script("/player_id", {ScriptedServer::Json(200, "{}")});
    server.Script("/map", {ScriptedServer::Json(200, MapJson(5))});
    server.Script("/sync", {ScriptedServer::Json(200, RecordJson::Write(sync))});
    server.Script("/mined_pixels", {ScriptedServer::Json(200, RecordJson::Write(MinedPixelsOnMap{}))});
    server.Script("/rewards", {ScriptedServer::Json(200, RecordJson::Write(rewards))});
}

void ConnectedWorld::LoadScene(std::string_view name) {
    SceneManager& scenes = world.GetEngine().Scenes();
    scenes.LoadSceneNow(scenes.IndexOf(name));
}

std::string ConnectedWorld::ActiveScene() {
    return world.GetEngine().Scenes().ActiveScene().Name();
}

} // namespace pixora
