#pragma once

#include "engine/Scene.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// The scenes of the build, by build index and name, and the one loaded now.
// A load request takes effect at the end of the frame: the old scene ends whole
// (objects, routines, request continuations bound to it) and the new scene's
// builder runs; its components wake when the build completes.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    SceneManager(float canvasWidth, float canvasHeight);
    ~SceneManager();

    // Adds a scene to the build at the next index; returns that index.
    int Register(std::string name, Builder builder);
    int SceneCountInBuildSettings() const { return static_cast<int>(builds.size()); }
    // Build index of a registered name, or -1.
    int IndexOf(std::string_view name) const;

    // Asks for a scene change at the end of this frame; the last request of a
    // frame wins. An unknown index or name logs a line and changes nothing.
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view name);
    bool HasPendingLoad() const { return pending.has_value(); }

    // Loads at once (start-up, tests). Inside a frame it logs a line and waits
    // for the end of the frame like LoadScene.
    void LoadSceneNow(int buildIndex);

    Scene& ActiveScene() { return *active; }
    const Scene& ActiveScene() const { return *active; }
    int ActiveSceneIndex() const { return active->BuildIndex(); }

    // The end-of-frame step: performs a pending load.
    void ApplyPendingLoad();
    // Unloads the active scene for engine shutdown.
    void UnloadAll();

private:
    struct Build {
        std::string name;
        Builder builder;
    };
    void Switch(int buildIndex);

    float canvasWidth;
    float canvasHeight;
    std::vector<Build> builds;
    std::unique_ptr<Scene> active;
    std::optional<int> pending;
};

} // namespace pixora
