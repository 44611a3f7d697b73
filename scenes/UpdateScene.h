#pragma once

#include <string>

namespace pixora {

class GameObject;
class PatcherLoader;
class Scene;
struct SceneServices;

// The update scene: the content patcher's decision (PatcherControl) with its
// progress bar, status text and content version, the update information
// window (take the optional update, or quit), the required-update window
// (quit and open the store page) and the error window. A finished update
// installs the packages of content.after_update_packages, if any, then
// loads the game content.
class UpdateScene {
public:
    static void Build(Scene& scene, SceneServices& services);
    // The store page of this platform.
    static std::string StoreUrl(SceneServices& services);

private:
    static GameObject* BuildUpdateWindow(GameObject& root, SceneServices& services);
    static GameObject* BuildRequiredWindow(GameObject& root, SceneServices& services);
    static GameObject* BuildErrorWindow(GameObject& root, SceneServices& services);
};

} // namespace pixora
