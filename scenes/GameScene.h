#pragma once

#include <string>

namespace pixora {

class GameObject;
class Scene;
class UiUtils;
class UserDataManager;
struct SceneServices;

// The signed-in game scene: a top bar with the player's avatar, name, coin
// counts, version label, developer badge and profile button; the profile
// panel with sign-out, links and the support mail; the shared feedback
// surfaces; and the managers of the signed-in state and the map world.
class GameScene {
public:
    // Height of the top bar; overlays and panels start below it.
    static constexpr float topBarHeight = 112.0f;
    // Top of the map area: below the top bar and the economy bar under it.
    static constexpr float mapTop = 176.0f;
    // The notice bar's top below the map's top: under the coin stocks and the switches.
    static constexpr float noticeBelowMapTop = 128.0f;

    static void Build(Scene& scene, SceneServices& services);

private:
    static void KeepCardsClearOfNotices(UiUtils& ui);
    static void BuildTopBar(GameObject& root, UserDataManager& user, const std::string& profileCaption);
    static void BuildProfilePanel(GameObject& root, UiUtils& ui, UserDataManager& user,
                                  SceneServices& services);
    static void BuildMenu(GameObject& root, UiUtils& ui, UserDataManager& user, SceneServices& services);
    static void WireUserData(UserDataManager& user, SceneServices& services);
    static void KeepNoFruitsPopupAway(UiUtils& ui);
};

} // namespace pixora
