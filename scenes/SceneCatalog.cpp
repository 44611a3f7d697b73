/*
 * Registers a builder for each scene under a name from the settings and returns the index of the
 * start scene. The order of the calls fixes the build indices, so moving one changes which scene
 * follows another.
 */
#include "scenes/SceneCatalog.h"

#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "protocol/startup/FirstScene.h"
#include "scenes/GameScene.h"
#include "scenes/SceneServices.h"
#include "scenes/SignInScene.h"
#include "scenes/UpdateScene.h"
#include "sdk/content/ContentPatcher.h"

namespace pixora {

int SceneCatalog::Register(SceneManager& scenes, SceneServices& services) {
    // The builders capture this pointer, not a copy of the services.
    SceneServices* s = &services;
    const Config& config = services.config;
    int content = scenes.Register(config.GetString("scenes.sign_in", "LogScene"),
                                  [s](Scene& scene) { SignInScene::Build(scene, *s); });
    scenes.Register(config.GetString("scenes.game", "GameScene"),
                    [s](Scene& scene) { GameScene::Build(scene, *s); });
    // Content patching is optional; when present, it learns the sign-in scene's index.
    if (services.content)
        services.content->SetContentFirstScene(content);
    // Read once here and captured by value, so later changes to the setting do not reach the first
    // scene.
    const int frameRate = static_cast<int>(config.GetInt("app.target_frame_rate", 60));
    int first = scenes.Register(config.GetString("scenes.first", "FirstScene"), [frameRate](Scene& scene) {
        GameObject::Create("FirstScene", &scene.Root())->AddComponent<FirstScene>()->targetFrameRate =
            frameRate;
    });
    scenes.Register(config.GetString("scenes.update", "UpdateScene"),
                    [s](Scene& scene) { UpdateScene::Build(scene, *s); });
    return first;
}

} // namespace pixora
