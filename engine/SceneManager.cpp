/*
 * Holds the registered scene builders and swaps the active scene for another. Load requests only
 * store an index; ApplyPendingLoad, or LoadSceneNow outside a frame, passes it to Switch, which
 * unloads the old scene before it builds the new one. A Scene object is present from construction
 * on, even before the first load and after UnloadAll.
 */
#include "engine/SceneManager.h"

#include "engine/BuildScope.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/EventSystem.h"

namespace pixora {

SceneManager::SceneManager(float canvasWidth, float canvasHeight)
    : canvasWidth(canvasWidth), canvasHeight(canvasHeight),
      active(std::make_unique<Scene>("Untitled", -1, canvasWidth, canvasHeight)) {}

SceneManager::~SceneManager() = default;

int SceneManager::Register(std::string name, Builder builder) {
    builds.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(builds.size()) - 1;
}

int SceneManager::IndexOf(std::string_view name) const {
    // With duplicate names the first one registered is found.
    for (size_t i = 0; i < builds.size(); ++i) {
        if (builds[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        Log::Warning("LoadScene: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    pending = buildIndex;
}

void SceneManager::LoadScene(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        Log::Warning("LoadScene: no scene named \"" + std::string(name) + "\"");
        return;
    }
    pending = index;
}

void SceneManager::LoadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        Log::Warning("LoadScene: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    if (Engine::Current().InFrame()) {
        // Tearing a scene down under a running pass would pull objects from
        // under the code walking them: wait for the end of the frame.
        Log::Warning("LoadSceneNow inside a frame: loading at the end of the frame instead");
        pending = buildIndex;
        return;
    }
    // An earlier request is dropped, or it would replace this scene at the next ApplyPendingLoad.
    pending.reset();
    Switch(buildIndex);
}

void SceneManager::ApplyPendingLoad() {
    if (!pending)
        return;
    int index = *pending;
    // Cleared before the switch, so a load requested by the builder survives and waits for the
    // next call.
    pending.reset();
    Switch(index);
}

void SceneManager::Switch(int buildIndex) {
    Engine::Current().Events().Reset();
    active->Unload();
    // The new scene becomes active before its builder runs, so singleton lookups made while
    // building reach it and not the unloaded one.
    active = std::make_unique<Scene>(builds[static_cast<size_t>(buildIndex)].name, buildIndex, canvasWidth,
                                     canvasHeight);
    // Stays open until the builder returns, which holds back the components' waking until the
    // whole scene is built.
    BuildScope scope;
    // Copy: a builder may register more scenes.
    Builder builder = builds[static_cast<size_t>(buildIndex)].builder;
    if (builder)
        builder(*active);
}

void SceneManager::UnloadAll() {
    pending.reset();
    active->Unload();
}

} // namespace pixora
