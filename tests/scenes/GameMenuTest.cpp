#include "tests/support/ConnectedWorld.h"

#include "engine/GameObject.h"
#include "engine/haptics/NullHapticsBackend.h"
#include "engine/ui/Button.h"
#include "scenes/MenuBuilder.h"
#include "scenes/SceneCatalog.h"
#include "ui/SettingsHandler.h"
#include "ui/SoundSettings.h"
#include "ui/UIMenus.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pixora {
namespace {

constexpr std::string_view menu = "GameScene/UI/GameMenu";
constexpr std::string_view view = "GameScene/UI/SettingsView";
constexpr std::string_view card = "GameScene/UI/SettingsView/Card";

// The signed-in game scene against the scripted server, with quiet answers
// to everything it asks once the player is validated.
void StartGame(ConnectedWorld& game) {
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

void OpenSettings(ConnectedWorld& game) {
    ASSERT_TRUE(game.World().Click("GameScene/TopBar/MenuButton"));
    ASSERT_TRUE(game.World().Click("GameScene/UI/GameMenu/Card/Entries/SettingsEntry"));
    ASSERT_TRUE(game.Shown(view));
}

size_t Clicks(ConnectedWorld& game) {
    size_t n = 0;
    for (const auto& voice : game.World().Audio().Voices())
        n += voice.clip == "Click";
    return n;
}

class GameMenuTest : public testing::Test {
protected:
    void SetUp() override { StartGame(game); }
    void OpenSettings() { pixora::OpenSettings(game); }
    int Stored() { return game.World().Prefs().GetInt(SettingsHandler::HapticId, -1); }
    size_t Clicks() { return pixora::Clicks(game); }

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

// Each - and + steps its level by 10, clicks, and is heard at once: the
// mixer's group and the ambient sound playing now follow; an end is not
// passed; the mute silences both and keeps the levels.
TEST_F(GameMenuTest, SoundLevelsAndMuteApplyAtOnce) {
    OpenSettings();
    const std::string at(card);
    AudioMixer& mixer = game.World().GetEngine().Mixer();
    EXPECT_EQ(game.TextAt(at + "/SoundValue"), "100%");
    EXPECT_EQ(game.TextAt(at + "/MusicValue"), "100%");
    const auto ambient = [&] {
        for (const auto& voice : game.World().Audio().Voices())
            if (voice.clip == "TreeCut")
                return voice.volume;
        return -1.0f;
    };
    const float ambientAtFull = ambient();
    ASSERT_GT(ambientAtFull, 0.0f);

    const size_t clicks = Clicks();
    ASSERT_TRUE(game.World().Click(at + "/SoundDown"));
    ASSERT_TRUE(game.World().Click(at + "/SoundDown"));
    ASSERT_TRUE(game.World().Click(at + "/MusicDown"));
    EXPECT_EQ(Clicks(), clicks + 3);
    EXPECT_EQ(game.TextAt(at + "/SoundValue"), "80%");
    EXPECT_EQ(game.TextAt(at + "/MusicValue"), "90%");
    EXPECT_FLOAT_EQ(mixer.GroupVolume(SoundSettings::soundsGroup), 0.8f);
    EXPECT_FLOAT_EQ(ambient(), ambientAtFull * 0.9f);
    EXPECT_EQ(game.World().Prefs().GetInt(SoundSettings::SoundVolumeId), 80);

    for (int i = 0; i < 12; ++i)
        game.World().Click(at + "/MusicDown");
    EXPECT_EQ(game.TextAt(at + "/MusicValue"), "0%");
    EXPECT_FALSE(game.World().Find(at + "/MusicDown")->GetComponent<Button>()->Interactable());
    EXPECT_FLOAT_EQ(ambient(), 0.0f);
    ASSERT_TRUE(game.World().Click(at + "/MusicUp"));
    EXPECT_EQ(game.TextAt(at + "/MusicValue"), "10%");

    ASSERT_TRUE(game.World().Click(at + "/MuteOff"));
    EXPECT_TRUE(game.Shown(at + "/MuteOn"));
    EXPECT_FLOAT_EQ(mixer.GroupVolume(SoundSettings::soundsGroup), 0.0f);
    EXPECT_FLOAT_EQ(mixer.GroupVolume(SoundSettings::musicGroup), 0.0f);
    EXPECT_EQ(game.TextAt(at + "/SoundValue"), "80%"); // kept under the mute
    ASSERT_TRUE(game.World().Click(at + "/MuteOn"));
    EXPECT_FLOAT_EQ(mixer.GroupVolume(SoundSettings::soundsGroup), 0.8f);
    EXPECT_TRUE(game.Shown(view));
}

// A client started again on what the last one stored plays at the chosen
// levels from its first frame, and shows them.
TEST(SoundSettingsRestartTest, ChosenLevelsSurviveARestart) {
    std::vector<std::pair<std::string_view, int>> kept;
    {
        ConnectedWorld first;
        StartGame(first);
        OpenSettings(first);
        ASSERT_TRUE(first.World().Click(std::string(card) + "/SoundDown"));
        ASSERT_TRUE(first.World().Click(std::string(card) + "/MusicDown"));
        ASSERT_TRUE(first.World().Click(std::string(card) + "/MuteOff"));
        for (std::string_view key :
             {SoundSettings::SoundVolumeId, SoundSettings::MusicVolumeId, SoundSettings::MutedId})
            kept.emplace_back(key, first.World().Prefs().GetInt(key, -1));
    }
    ConnectedWorld again;
    for (const auto& [key, value] : kept)
        again.World().Prefs().SetInt(key, value);
    StartGame(again);
    AudioMixer& mixer = again.World().GetEngine().Mixer();
    EXPECT_FLOAT_EQ(mixer.GroupVolume(SoundSettings::soundsGroup), 0.0f); // muted
    EXPECT_FLOAT_EQ(mixer.GroupVolume(SoundSettings::musicGroup), 0.0f);
    OpenSettings(again);
    EXPECT_EQ(again.TextAt(std::string(card) + "/SoundValue"), "90%");
    EXPECT_EQ(again.TextAt(std::string(card) + "/MusicValue"), "90%");
    ASSERT_TRUE(again.World().Click(std::string(card) + "/MuteOn"));
    EXPECT_FLOAT_EQ(mixer.GroupVolume(SoundSettings::soundsGroup), 0.9f);
    EXPECT_FLOAT_EQ(mixer.GroupVolume(SoundSettings::musicGroup), 0.9f);
    EXPECT_TRUE(again.Log().Contains("Sound: effects 90%, music 90%, muted"));
}

// The notice bar draws over the panels: every card below it that has room
// under it stands there (the no-jams popup opens with "You need to have a
// energy jam!" standing over it).
TEST_F(GameMenuTest, NoticesCoverNoCardThatHasRoomBelowThem) {
    GameObject* ui = game.World().Find("GameScene/UI");
    GameObject* bar = UiUtils::Instance()->notificationObject.Get();
    ASSERT_TRUE(ui && bar);
    const Rect band = bar->Transform().WorldRect();
    const float room = band.YMin() - ui->Transform().WorldRect().YMin();
    size_t checked = 0;
    for (GameObject* layer : ui->BuiltChildren()) {
        GameObject* card = layer->FindChild("Card");
        if (layer->SiblingIndex() > bar->SiblingIndex() || !card || card->Transform().Size().y > room - 36)
            continue;
        SCOPED_TRACE(layer->Name());
        EXPECT_TRUE(card->Transform().WorldRect().YMax() < band.YMin() ||
                    card->Transform().WorldRect().YMin() > band.YMax());
        ++checked;
    }
    EXPECT_GE(checked, 4u); // settings, no jams, fruits, diggings at least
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
