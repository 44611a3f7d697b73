/*
 * Drives the settings view of the game scene with simulated presses and taps and checks three
 * things: what is shown, what is stored and what leaves the app. Each test starts in a validated
 * player's game scene and reaches the view through the game menu. The haptic switch is two
 * objects, HapticOn and HapticOff, of which one shows at a time, so a press goes to the one for
 * the current state and brings up the other.
 */
#include "tests/game/GameWorld.h"

#include "engine/haptics/NullHapticsBackend.h"
#include "ui/SettingsHandler.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

constexpr std::string_view view = "GameScene/UI/SettingsView";
constexpr std::string_view card = "GameScene/UI/SettingsView/Card";

class SettingsViewTest : public testing::Test {
protected:
    // The validation answer is scripted before the game starts, because loading the scene
    // validates at once.
    void SetUp() override {
        game.Server().Script("/validate", {ScriptedServer::Json(200, GameWorld::UserJson(1, "ann", false))});
        game.StartGame();
        game.Frames(3);
    }
    // A failed ASSERT here ends only this helper, so the calling test still runs on.
    void OpenFromMenu() {
        ASSERT_TRUE(game.World().Click("GameScene/TopBar/MenuButton"));
        ASSERT_TRUE(game.World().Click("GameScene/UI/GameMenu/Card/Entries/SettingsEntry"));
        ASSERT_TRUE(game.Shown(view));
    }
    // The fallback of -1 tells a setting never written from a stored 0 or 1.
    int Stored() { return game.World().Prefs().GetInt(SettingsHandler::HapticId, -1); }

    GameWorld game;
};

TEST_F(SettingsViewTest, HapticSwitchFollowsAndWritesTheStoredSetting) {
    EXPECT_FALSE(game.Shown(view));
    OpenFromMenu();
    // Never chosen: on.
    EXPECT_TRUE(game.Shown(std::string(card) + "/HapticOn"));
    EXPECT_FALSE(game.Shown(std::string(card) + "/HapticOff"));

    ASSERT_TRUE(game.World().Click(std::string(card) + "/HapticOn"));
    EXPECT_EQ(Stored(), 0);
    EXPECT_TRUE(game.Shown(std::string(card) + "/HapticOff"));
    EXPECT_FALSE(game.Shown(std::string(card) + "/HapticOn"));

    // The cast is unchecked and relies on the headless world running on the null backend, which
    // records its pulses.
    auto& haptics = static_cast<NullHapticsBackend&>(game.World().GetEngine().Haptics());
    ASSERT_TRUE(game.World().Click(std::string(card) + "/HapticOff"));
    EXPECT_EQ(Stored(), 1);
    EXPECT_TRUE(game.Shown(std::string(card) + "/HapticOn"));
    EXPECT_EQ(haptics.Pulses().size(), 1u); // switching on is felt
    EXPECT_TRUE(game.Shown(view));          // controls inside leave it open
}

TEST_F(SettingsViewTest, PolicyLinkCloseButtonAndTapOutside) {
    OpenFromMenu();
    ASSERT_TRUE(game.World().Click(std::string(card) + "/PrivacyPolicyButton"));
    ASSERT_EQ(game.World().App().OpenedUrls().size(), 1u);
    EXPECT_EQ(game.World().App().OpenedUrls()[0], "https://pixora.example/privacy");
    EXPECT_TRUE(game.Shown(view));

    // A tap beside the card closes the view.
    game.World().PointerDown(20, 100);
    game.World().PointerUp(20, 100);
    EXPECT_FALSE(game.Shown(view));

    // Reopening after a tap outside and then after the close button shows that neither way of
    // closing leaves the menu entry needing a second press.
    OpenFromMenu();
    ASSERT_TRUE(game.World().Click(std::string(card) + "/CloseButton"));
    EXPECT_FALSE(game.Shown(view));
    OpenFromMenu(); // closed by any way, it opens again with one press
}

} // namespace
} // namespace pixora
