#include "tests/account/SignInWorld.h"

#include "engine/Scene.h"
#include "scenes/SignInScene.h"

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

SignInWorld::SignInWorld()
    : transport(world.GetEngine().GetClock()), requests(transport, world.GetEngine().GetClock()),
      endpoints(EndpointConfig::FromConfig(Loaded(config, server.BaseUrl()))),
      services{world.App(), world.Device(), world.Prefs(), world.EncryptedPrefs(),
               config,      requests,       endpoints,     push,
               "7"} {
    hook = world.GetEngine().AddFrameHook(FramePhase::Http, [this] { Settle(); });
    SceneManager& scenes = world.GetEngine().Scenes();
    scenes.Register("LogScene", [this](Scene& scene) { SignInScene::Build(scene, services); });
    scenes.Register("GameScene", [](Scene&) {});
}

SignInWorld::~SignInWorld() {
    world.GetEngine().RemoveFrameHook(hook);
}

// Answers arrive in the HTTP pass of the frame after the request.
void SignInWorld::Settle() {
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

void SignInWorld::Load() {
    world.GetEngine().Scenes().LoadSceneNow(0);
    world.StepFrames(1);
}

std::string SignInWorld::ActiveScene() {
    return world.GetEngine().Scenes().ActiveScene().Name();
}

void SignInWorld::Type(std::string_view path, std::string_view text) {
    ASSERT_TRUE(world.Type(path, text)) << path;
}

void SignInWorld::ToSignIn() {
    ASSERT_TRUE(world.Click(std::string(registration) + "/SwitchButton"));
}

} // namespace pixora
