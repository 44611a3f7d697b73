#pragma once

namespace pixora {

class SceneManager;
struct SceneServices;

// The game's scenes in build order: the sign-in scene at build index 0 (named
// by the setting scenes.sign_in, the scene sign-out returns to) and the game
// scene (scenes.game). services must outlive the scene manager's use of them.
//
//   SceneCatalog::Register(engine.Scenes(), services);
//   engine.Scenes().LoadSceneNow(SceneCatalog::firstScene);
class SceneCatalog {
public:
    static constexpr int firstScene = 0;

    // Adds the scenes after any already registered; returns the build index
    // of the first one added.
    static int Register(SceneManager& scenes, SceneServices& services);
};

} // namespace pixora
