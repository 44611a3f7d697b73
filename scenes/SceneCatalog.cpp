#include "scenes/SceneCatalog.h"

#include "engine/Config.h"
#include "engine/SceneManager.h"
#include "scenes/GameScene.h"
#include "scenes/SceneServices.h"
#include "scenes/SignInScene.h"

namespace pixora {

int SceneCatalog::Register(SceneManager& scenes, SceneServices& services) {
    SceneServices* s = &services;
    int first = scenes.Register(services.config.GetString("scenes.sign_in", "LogScene"),
                                [s](Scene& scene) { SignInScene::Build(scene, *s); });
    scenes.Register(services.config.GetString("scenes.game", "GameScene"),
                    [s](Scene& scene) { GameScene::Build(scene, *s); });
    return first;
}

} // namespace pixora
