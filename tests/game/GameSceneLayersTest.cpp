#include "tests/game/GameWorld.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TreeOrder.h"
#include "protocol/UserDataManager.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

// What takes a press at the centre of the object at path: the topmost object
// there, as a path from the scene root.
std::string TopmostAt(GameWorld& game, std::string_view path) {
    GameObject* target = game.World().Find(path);
    if (!target)
        return "(no " + std::string(path) + ")";
    GameObject* top = game.World().GetEngine().Events().RaycastTopmost(target->Transform().WorldCenter());
    return top ? top->Path() : "(nothing)";
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The game scene's layers from the bottom: the map, the top and economy bars,
// the overlays and panels, the notification bar, the popup.
TEST(GameSceneLayersTest, OverlaysCoverTheBarsNoticesShowOverPanelsAndThePopupIsTopmost) {
    GameWorld game;
    game.Server().Script("/validate", {ScriptedServer::Json(200, GameWorld::UserJson(1, "ann", false))});
    game.StartGame();
    game.Frames(3);
    UiUtils& ui = game.Ui();

    // Below the top bar everything is covered by an overlay, the economy bar too;
    // the top bar itself stays usable.
    ui.PersistentLoadingVoid(true, "Loading the Map...", 0.0, nullptr);
    EXPECT_TRUE(
        StartsWith(TopmostAt(game, "GameScene/EconomyBar/DiggingsButton"), "GameScene/UI/PersistentLoading"));
    EXPECT_TRUE(
        StartsWith(TopmostAt(game, "GameScene/TopBar/ProfileButton"), "GameScene/TopBar/ProfileButton"));
    ui.PersistentLoadingVoid(false, "", 0.0, nullptr);

    // A notice stays readable over an open panel.
    game.User()._profileUI->SetActive(true);
    ui.TopNotification("Saved", 4.0, 0.0);
    game.Frames(2);
    ASSERT_TRUE(game.Shown("GameScene/UI/Notification"));
    EXPECT_TRUE(
        TreeOrder::Before(*game.User()._profileUI.Get(), *game.World().Find("GameScene/UI/Notification")))
        << "drawn after the panel";
    // It takes no taps: what lies below stays usable.
    EXPECT_FALSE(StartsWith(TopmostAt(game, "GameScene/UI/Notification"), "GameScene/UI/Notification"));

    // The popup is above both.
    ui.ShowPopup(true, "You want to Log Out?", nullptr, true);
    EXPECT_TRUE(StartsWith(TopmostAt(game, "GameScene/UI/Notification"), "GameScene/UI/Popup"));
    EXPECT_TRUE(game.World().Click("GameScene/UI/Popup/Card/NoButton"));
    EXPECT_FALSE(game.Shown("GameScene/UI/Popup"));
}

} // namespace
} // namespace pixora
