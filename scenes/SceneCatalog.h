#pragma once

namespace pixora {

class SceneManager;
struct SceneServices;

// The game's scenes in build order. The game content comes first, so that a
// content scene's number is its build index: the sign-in scene (content
// scene 0, named by scenes.sign_in, the scene sign-out returns to) and the
// game scene (content scene 1, scenes.game). The start-up scenes follow: the
// first scene (scenes.first), which goes on to the next build position, the
// update scene (scenes.update). services must outlive the scene manager's
// use of them.
//
//   int start = SceneCatalog::Register(engine.Scenes(), services);
//   engine.Scenes().LoadSceneNow(start);
class SceneCatalog {
public:
    // Adds the scenes after any already registered; returns the build index
    // of the first scene, where the app starts.
    static int Register(SceneManager& scenes, SceneServices& services);
};

} // namespace pixora
