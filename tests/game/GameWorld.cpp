#include "tests/game/GameWorld.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "protocol/UserDataManager.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncData.h"
#include "protocol/records/UserRewards.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SharedUi.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace pixora {
namespace {

Config& Loaded(Config& config, const std::string& serverUrl) {
    config.AddDefaultsFile("config/client.toml");
    config.AddDefaultsFile("config/endpoints.toml");
    config.AddText("[endpoints]\nserver_url = \"" + serverUrl + "\"\n", "test", true);
    return config;
}

} // namespace

GameWorld::GameWorld(const std::string& serverUrl)
    : transport(world.GetEngine().GetClock()), requests(transport, world.GetEngine().GetClock()),
      endpoints(EndpointConfig::FromConfig(Loaded(config, serverUrl.empty() ? server.BaseUrl() : serverUrl))),
      services{world.App(), world.Device(), world.Prefs(), world.EncryptedPrefs(),
               config,      requests,       endpoints,     push,
               "7"} {
    ScriptQuietGame();
    hook = world.GetEngine().AddFrameHook(FramePhase::Http, [this] { Settle(); });
    SceneCatalog::Register(world.GetEngine().Scenes(), services);
    world.GetEngine().Scenes().Register(
        std::string(uiScene), [this](Scene& scene) { SharedUi::Build(scene.Root(), services, true, 0.0f); });
}

GameWorld::~GameWorld() {
    world.GetEngine().RemoveFrameHook(hook);
}

void GameWorld::Settle() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    transport.Poll();
    while (transport.InFlight() > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "a transfer did not finish within 10 s";
            return;
        }
        transport.WaitForActivity(20);
        transport.Poll();
    }
}

std::string GameWorld::UserJson(int id, std::string_view name, bool dev, int aur, int lucky) {
    return "{\"id\":" + std::to_string(id) + ",\"dev\":" + (dev ? "true" : "false") + ",\"username\":\"" +
           std::string(name) + "\",\"email\":\"" + std::string(name) +
           "@example.com\",\"rewards\":{\"jam\":3,\"coin_aur\":" + std::to_string(aur) +
           ",\"coin_lucky\":" + std::to_string(lucky) + ",\"fruit\":2},\"state\":\"idle\",\"loc_map_id\":5}";
}

// Every first validation registers the player id and starts the map world,
// whose loops ask for the map, the sync, the mined pixels and the rewards;
// unscripted 404s there would put stray notices and panels on the screen of
// tests that do not look at them. A one-cell map with nothing going on.
void GameWorld::ScriptQuietGame() {
    // Full jams and plenty of fruits: no jam timer runs and no fruit popup opens.
    UserRewards rewards;
    rewards.jam = 8;
    rewards.fruit = 10;
    SyncData sync;
    sync.map_data = "0";
    sync.user_rewards = rewards;
    sync.users_online = "1";
    server.Script("/player_id", {ScriptedServer::Json(200, "{}")});
    server.Script("/map", {ScriptedServer::Json(200, MapJson(5))});
    server.Script("/sync", {ScriptedServer::Json(200, RecordJson::Write(sync))});
    server.Script("/mined_pixels", {ScriptedServer::Json(200, RecordJson::Write(MinedPixelsOnMap{}))});
    server.Script("/rewards", {ScriptedServer::Json(200, RecordJson::Write(rewards))});
}

std::string GameWorld::MapJson(int id) {
    return "{\"name\":\"Test map\",\"id\":" + std::to_string(id) +
           ",\"status\":\"true\",\"users\":\"1\",\"y_size\":1,\"x_size\":1,\"data\":\"0\"}";
}

void GameWorld::StartGame(std::string_view token) {
    world.EncryptedPrefs().SetString("UserTokenData", token);
    SceneManager& scenes = world.GetEngine().Scenes();
    scenes.LoadSceneNow(scenes.IndexOf(gameScene));
}

void GameWorld::LoadUiScene() {
    SceneManager& scenes = world.GetEngine().Scenes();
    scenes.LoadSceneNow(scenes.IndexOf(uiScene));
}

void GameWorld::LoadSignIn() {
    SceneManager& scenes = world.GetEngine().Scenes();
    scenes.LoadSceneNow(scenes.IndexOf(signInScene));
}

std::string GameWorld::ActiveScene() {
    return world.GetEngine().Scenes().ActiveScene().Name();
}

UiUtils& GameWorld::Ui() {
    UiUtils* ui = UiUtils::Instance();
    if (!ui)
        throw std::logic_error("no UiUtils in the active scene");
    return *ui;
}

UserDataManager& GameWorld::User() {
    UserDataManager* user = UserDataManager::Existing();
    if (!user)
        throw std::logic_error("no UserDataManager in the active scene");
    return *user;
}

} // namespace pixora
