#include "tests/economy/EconomyWorld.h"

#include "economy/EnergyJams.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "map/WebSystem.h"
#include "scenes/EconomyHudBuilder.h"
#include "scenes/SharedUi.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pixora {
namespace {

Config& Loaded(Config& config, const std::string& serverUrl) {
    config.AddDefaultsFile("config/client.toml");
    config.AddDefaultsFile("config/endpoints.toml");
    config.AddText("[endpoints]\nserver_url = \"" + serverUrl + "\"\n", "test", true);
    return config;
}

} // namespace

EconomyWorld::EconomyWorld()
    : transport(world.GetEngine().GetClock()), requests(transport, world.GetEngine().GetClock()),
      endpoints(EndpointConfig::FromConfig(Loaded(config, server.BaseUrl()))),
      services{world.App(), world.Device(), world.Prefs(), world.EncryptedPrefs(),
               config,      requests,       endpoints,     push,
               "7"} {
    hook = world.GetEngine().AddFrameHook(FramePhase::Http, [this] { Settle(); });
    world.GetEngine().Scenes().Register("GameScene", [this](Scene& scene) {
        GameObject& root = scene.Root();
        web = GameObject::Create("WebSystem", &root)->AddComponent<WebSystem>();
        web->userId = playerId;
        UiUtils* ui = SharedUi::Build(root, services, false, 112.0f);
        jams = EconomyHudBuilder::Build(root, *ui, services, *web);
        jams->random = [this] { return nextDraw < draws.size() ? draws[nextDraw++] : 0.99; };
    });
}

EconomyWorld::~EconomyWorld() {
    world.GetEngine().RemoveFrameHook(hook);
}

void EconomyWorld::Settle() {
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

void EconomyWorld::Load() {
    world.GetEngine().Scenes().LoadSceneNow(0);
    world.StepFrames(1);
}

void EconomyWorld::SetSyncFruits(int32_t fruits) {
    if (!web->currSyncData.user_rewards)
        web->currSyncData.user_rewards.emplace();
    web->currSyncData.user_rewards->fruit = fruits;
}

} // namespace pixora
