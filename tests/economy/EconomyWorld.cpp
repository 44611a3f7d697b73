/*
 * Builds the energy display's scene for tests and feeds it fruit counts and random draws. The
 * constructor only scripts the timer answer and registers the scene, so tests can script more
 * answers before Load() creates it; Jams() and Web() must not be used earlier.
 */
#include "tests/economy/EconomyWorld.h"

#include "economy/EnergyJams.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "map/WebSystem.h"
#include "scenes/AdsBuilder.h"
#include "scenes/EconomyHudBuilder.h"
#include "scenes/SharedUi.h"

namespace pixora {

EconomyWorld::EconomyWorld() {
    // A timer that runs whenever the jams manager switches it on.
    Server().Script("/jam_timer", {ScriptedServer::Json(200, R"({"timer":"100|20|120"})")});
    World().GetEngine().Scenes().Register("GameScene", [this](Scene& scene) {
        GameObject& root = scene.Root();
        web = GameObject::Create("WebSystem", &root)->AddComponent<WebSystem>();
        web->userId = playerId;
        UiUtils* ui = SharedUi::Build(root, Services(), false, 112.0f);
        jams = EconomyHudBuilder::Build(root, *ui, Services(), *web);
        // Reads `draws` at each call, so a test may fill it after Load().
        jams->random = [this] { return nextDraw < draws.size() ? draws[nextDraw++] : 0.99; };
        AdsBuilder::Build(root, Services());
    });
}

void EconomyWorld::Load() {
    LoadScene("GameScene");
    World().StepFrames(1);
}

void EconomyWorld::SetSyncFruits(int32_t fruits) {
    // The record is optional: it is created when absent, and otherwise its other counts are kept.
    if (!web->currSyncData.user_rewards)
        web->currSyncData.user_rewards.emplace();
    web->currSyncData.user_rewards->fruit = fruits;
}

} // namespace pixora
