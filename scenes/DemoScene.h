#pragma once

#include <string_view>

namespace pixora {

class GameObject;
class Scene;
class SceneManager;

// A scene that shows every widget kind the engine has, wired to a status
// line so the window and the headless driver can be tried on it before the
// game's own scenes exist: a top bar with icons and counters, buttons (one
// locked), a popup, name and password fields, a sound toggle, horizontal,
// vertical and radial fills, wrapped UTF-8 text, and a scrollable, masked
// grid of cells that dig when tapped.
class DemoScene {
public:
    static constexpr std::string_view name = "DemoScene";
    static constexpr int gridColumns = 40;
    static constexpr int gridRows = 40;

    // Adds the scene to the build; returns its build index.
    static int Register(SceneManager& scenes);
    static void Build(Scene& scene);

private:
    static void BuildTopBar(GameObject& root);
    static void BuildControls(GameObject& root);
    static void BuildForm(GameObject& root);
    static void BuildFills(GameObject& root);
    static void BuildMap(GameObject& root);
    static void BuildPopup(GameObject& root);
    static void BuildPopupDemo(GameObject& root);
};

} // namespace pixora
