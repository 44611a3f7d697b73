/*
 * Registers the sign-in scene and an empty game scene, so that a successful sign-in has a scene to
 * go to. Load has to run before Type or ToSignIn, whose paths lead into the loaded scene.
 */
#include "tests/account/SignInWorld.h"

#include "engine/Scene.h"
#include "scenes/SignInScene.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {

SignInWorld::SignInWorld() {
    SceneManager& scenes = World().GetEngine().Scenes();
    scenes.Register("LogScene", [this](Scene& scene) { SignInScene::Build(scene, Services()); });
    scenes.Register("GameScene", [](Scene&) {});
}

void SignInWorld::Load() {
    LoadScene("LogScene");
    World().StepFrames(1);
}

void SignInWorld::Type(std::string_view path, std::string_view text) {
    ASSERT_TRUE(World().Type(path, text)) << path;
}

void SignInWorld::ToSignIn() {
    ASSERT_TRUE(World().Click(std::string(registration) + "/SwitchButton"));
}

} // namespace pixora
