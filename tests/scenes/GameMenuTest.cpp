#include "tests/support/ConnectedWorld.h"

#include "engine/GameObject.h"
#include "engine/haptics/NullHapticsBackend.h"
#include "scenes/MenuBuilder.h"
#include "scenes/SceneCatalog.h"
#include "ui/SettingsHandler.h"
#include "ui/UIMenus.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

constexpr std::string_view menu = "GameScene/UI/GameMenu";
constexpr std::string_view view = "GameScene/UI/SettingsView";
constexpr std::string_view card = "GameScene/UI/SettingsView/Card";

// The signed-in game scene against the scripted server, with quiet answers
// to everything it asks once the player is validated.
class GameMenuTest : public testing::Test {
protected:
    void SetUp() override {
        game.ScriptQuietGame();
        game.Server().Script("/validate",
                             {ScriptedServer::Json(200, R"({"id":1,"username":"ann","rewards":{}})")});
        SceneCatalog::Register(game.World().GetEngine().Scenes(), game.Services());
        game.World().EncryptedPrefs().SetString("UserTokenData", "tok-1");
        // A player who has seen the map tutorial: its panel would cover the scene.
        game.World().EncryptedPrefs().SetInt("MapTutorialPassed", 1);
        game.LoadScene("GameScene");
        game.Frames(3);
    }
    void OpenSettings() {
        ASSERT_TRUE(game.World().Click("GameScene/TopBar/MenuButton"));
        ASSERT_TRUE(game.World().Click("GameScene/UI/GameMenu/Card/Entries/SettingsEntry"));
        ASSERT_TRUE(game.Shown(view));
    }
    int Stored() { return game.World().Prefs().GetInt(SettingsHandler::HapticId, -1); }
    size_t Clicks() {
        size_t n = 0;
        for (const auto& voice : game.World().Audio().Voices())
            n += voice.clip == "Click";
        return n;
    }

    ConnectedWorld game;
};

// The top bar's menu button opens the game menu, whose entries close it and
// open what they name; the backdrop closes it; each press clicks.
TEST_F(GameMenuTest, MenuButtonEntriesAndBackdropWithClickSounds) {
    ASSERT_NE(UIMenus::Instance(), nullptr);
    EXPECT_FALSE(game.Shown(menu));

    const size_t before = Clicks();
    ASSERT_TRUE(game.World().Click("GameScene/TopBar/MenuButton"));
    EXPECT_TRUE(game.Shown(menu));
    EXPECT_EQ(Clicks(), before + 1);
    // A tap beside the card lands on the backdrop.
    game.World().PointerDown(20, 100);
    game.World().PointerUp(20, 100);
    EXPECT_FALSE(game.Shown(menu));

    // A room's own menu registers by name and gets an entry.
    GameObject* maps = MenuBuilder::Menu(*UiUtils::Instance(), "TestMenu", 300, 300);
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
    // Menu button twice, backdrop, both entries: one click each, the entry
    // added after the scene build too.
    EXPECT_EQ(Clicks(), before + 5);
}

// The menu's report mail opens the player's mail program at the support
// address, its body the last server error, or the invitation before any.
TEST_F(GameMenuTest, ReportMailEntryOpensASupportMailWithTheLastServerError) {
    const std::string entry = std::string(menu) + "/Card/Entries/ReportMailEntry";
    ASSERT_TRUE(game.World().Click("GameScene/TopBar/MenuButton"));
    ASSERT_TRUE(game.World().Click(entry));
    EXPECT_FALSE(game.Shown(menu));
    UiUtils::Instance()->ServerErrorState(true, "Map & 500");
    UiUtils::Instance()->ServerErrorState(false, std::nullopt);
    UIMenus::Instance()->OpenMenuByName(MenuBuilder::gameMenuName, true);
    ASSERT_TRUE(game.World().Click(entry));
    const auto& opened = game.World().App().OpenedUrls();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].starts_with("mailto:support@pixora.example?subject=Pixora%20Network%20Support"));
    EXPECT_TRUE(opened[0].ends_with("&body=Describe%20your%20problem%20here...")) << opened[0];
    EXPECT_TRUE(opened[1].ends_with("&body=Map%20%26%20500")) << opened[1];
}

TEST_F(GameMenuTest, HapticSwitchFollowsAndWritesTheStoredSetting) {
    EXPECT_FALSE(game.Shown(view));
    OpenSettings();
    // Never chosen: on.
    EXPECT_TRUE(game.Shown(std::string(card) + "/HapticOn"));
    EXPECT_FALSE(game.Shown(std::string(card) + "/HapticOff"));

    ASSERT_TRUE(game.World().Click(std::string(card) + "/HapticOn"));
    EXPECT_EQ(Stored(), 0);
    EXPECT_TRUE(game.Shown(std::string(card) + "/HapticOff"));
    EXPECT_FALSE(game.Shown(std::string(card) + "/HapticOn"));

    auto& haptics = static_cast<NullHapticsBackend&>(game.World().GetEngine().Haptics());
    ASSERT_TRUE(game.World().Click(std::string(card) + "/HapticOff"));
    EXPECT_EQ(Stored(), 1);
    EXPECT_TRUE(game.Shown(std::string(card) + "/HapticOn"));
    EXPECT_EQ(haptics.Pulses().size(), 1u); // switching on is felt
    EXPECT_TRUE(game.Shown(view));          // controls inside leave it open
}

TEST_F(GameMenuTest, PolicyLinkCloseButtonAndTapOutside) {
    OpenSettings();
    ASSERT_TRUE(game.World().Click(std::string(card) + "/PrivacyPolicyButton"));
    ASSERT_EQ(game.World().App().OpenedUrls().size(), 1u);
    EXPECT_EQ(game.World().App().OpenedUrls()[0], "https://pixora.example/privacy");
    EXPECT_TRUE(game.Shown(view));

    // A tap beside the card closes the view.
    game.World().PointerDown(20, 100);
    game.World().PointerUp(20, 100);
    EXPECT_FALSE(game.Shown(view));

    OpenSettings();
    ASSERT_TRUE(game.World().Click(std::string(card) + "/CloseButton"));
    EXPECT_FALSE(game.Shown(view));
    OpenSettings(); // closed by any way, it opens again with one press
}

// The map's own controls click as the menus do, however late they were made.
TEST_F(GameMenuTest, EveryControlOfTheMapClicks) {
    UiUtils::Instance()->PersistentLoadingVoid(false, "", 0.0, nullptr); // the map's overlay
    game.Frames(2);
    for (const char* path : {"GameScene/MapArea/ZoomInButton", "GameScene/MapArea/UpButton",
                             "GameScene/MapArea/MapsButton", "GameScene/MapArea/FreeScrollToggle"}) {
        SCOPED_TRACE(path);
        const size_t before = Clicks();
        ASSERT_TRUE(game.World().Click(path));
        EXPECT_EQ(Clicks(), before + 1);
        if (UIMenus* menus = UIMenus::Instance())
            menus->CloseAllMenus();
        game.Frames(2);
    }
}

} // namespace
} // namespace pixora
