#include "tests/game/GameWorld.h"

#include "engine/GameObject.h"
#include "scenes/MenuBuilder.h"
#include "ui/UIMenus.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

constexpr std::string_view menu = "GameScene/UI/GameMenu";

size_t Clicks(GameWorld& game) {
    size_t n = 0;
    for (const auto& voice : game.World().Audio().Voices())
        n += voice.clip == "Click";
    return n;
}

// The top bar's menu button opens the game menu, whose entries close it and
// open what they name; the backdrop closes it; each press clicks.
TEST(GameMenuTest, MenuButtonEntriesAndBackdropWithClickSounds) {
    GameWorld game;
    game.Server().Script("/validate", {ScriptedServer::Json(200, GameWorld::UserJson(1, "ann", false))});
    game.StartGame();
    game.Frames(3);
    ASSERT_NE(UIMenus::Instance(), nullptr);
    EXPECT_FALSE(game.Shown(menu));

    const size_t before = Clicks(game);
    ASSERT_TRUE(game.World().Click("GameScene/TopBar/MenuButton"));
    EXPECT_TRUE(game.Shown(menu));
    EXPECT_EQ(Clicks(game), before + 1);
    // A tap beside the card lands on the backdrop.
    game.World().PointerDown(20, 100);
    game.World().PointerUp(20, 100);
    EXPECT_FALSE(game.Shown(menu));

    // A room's own menu registers by name and gets an entry.
    GameObject* maps = MenuBuilder::Menu(game.Ui(), "TestMenu", 300, 300);
    ASSERT_NE(MenuBuilder::AddEntry("TestEntry", "Test", "TestMenu"), nullptr);
    ASSERT_TRUE(game.World().Click("GameScene/TopBar/MenuButton"));
    ASSERT_TRUE(game.World().Click(std::string(menu) + "/Card/Entries/TestEntry"));
    EXPECT_FALSE(game.Shown(menu));
    EXPECT_TRUE(maps->ActiveInHierarchy());

    // An open menu covers the top bar; opening another closes it.
    UIMenus::Instance()->OpenMenuByName(MenuBuilder::gameMenuName, true);
    EXPECT_FALSE(maps->ActiveInHierarchy());
    ASSERT_TRUE(game.World().Click(std::string(menu) + "/Card/Entries/ProfileEntry"));
    EXPECT_FALSE(game.Shown(menu));
    // Menu button twice, backdrop, profile entry: the entry added after the
    // scene build is not on the scene's list.
    EXPECT_EQ(Clicks(game), before + 4);
}

} // namespace
} // namespace pixora
