#include "tests/support/ConnectedWorld.h"

#include "engine/GameObject.h"
#include "engine/sdl/SdlContext.h"
#include "engine/sdl/SoftwareFrame.h"
#include "engine/ui/LayoutCheck.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncData.h"
#include "scenes/SceneCatalog.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace pixora {
namespace {

// Every screen of the sign-in and the game scene as it is built, at the
// 540 x 960 canvas on a portrait and a landscape screen (the window fits the
// canvas in either), run through the layout check with the interface font's
// own measures: no two controls overlap, nothing covers part of one, and no
// text leaves its rectangle. The report of every screen is printed.
class SceneLayoutTest : public testing::TestWithParam<ScreenSize> {
protected:
    void SetUp() override {
        game.ScriptQuietGame();
        game.Server().Script("/validate",
                             {ScriptedServer::Json(200, R"({"id":1,"username":"ann","rewards":{}})")});
        game.Server().Script("/maps", {ScriptedServer::Json(200, MapsJson())});
        // A whole sync answer on a map of 20 x 20 cells, so the map loads and
        // its loading overlay goes.
        game.Server().Script("/map",
                             {ScriptedServer::Json(200, ConnectedWorld::MapJson(5, 20, 20, Cells()))});
        SyncData sync;
        sync.map_data = Cells();
        sync.map_rewards = MapRewards{Coins{1000, 500}, Coins{2000, 2000}, Coins{0, 0}};
        sync.user_rewards = UserRewards{8, 0, 0, 10};
        sync.users_online = "3";
        sync.user_position = UserPosition{1, 5, {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}}};
        game.Server().Script("/sync", {ScriptedServer::Json(200, RecordJson::Write(sync))});
        game.Services().device.SetScreenSize(GetParam());
        SceneCatalog::Register(game.World().GetEngine().Scenes(), game.Services());
        ASSERT_TRUE(frame.Valid());
    }

    static std::string Cells() {
        std::string cells;
        for (int i = 0; i < 400; ++i)
            cells += std::string(i ? "|" : "") + (i % 7 == 3 ? "2" : "1");
        return cells;
    }

    static std::string MapsJson() {
        std::string out = "{\"maps\":[";
        const char* names[] = {"Meadow", "A map with a rather long name for its row", "Quarry"};
        for (int i = 0; i < 3; ++i) {
            out += std::string(i ? "," : "") + "{\"name\":\"" + names[i] +
                   "\",\"id\":" + std::to_string(5 + i) +
                   ",\"status\":\"true\",\"users\":\"12\",\"y_size\":100,\"x_size\":100,\"settings\":{"
                   "\"rewards\":{"
                   "\"coin_aur\":{\"defined\":1000,\"left\":500},\"coin_lucky\":{\"defined\":2000,\"left\":"
                   "2000},\"fruit\":{\"defined\":0,\"left\":0}}},\"available_on\":\"\",\"upcoming\":false}";
        }
        return out + "]}";
    }

    // Checks the active scene; fails the test with the check's report.
    void Check(const std::string& screen) {
        GameObject& root = game.World().GetEngine().Scenes().ActiveScene().Root();
        const LayoutCheck::Report report = LayoutCheck::Run(root, &frame.Metrics());
        std::cout << screen << " " << GetParam().width << "x" << GetParam().height << ": " << report.Summary()
                  << "\n";
        EXPECT_TRUE(report.Tidy()) << screen << ": " << report.Summary();
    }

    void Show(std::string_view path, bool shown = true) {
        GameObject* o = game.World().Find(path);
        ASSERT_NE(o, nullptr) << path;
        o->SetActive(shown);
        game.Frames(2);
    }

    ConnectedWorld game;
    SdlContext sdl{false};
    SoftwareFrame frame{1.0f};
};

TEST_P(SceneLayoutTest, SignInScreens) {
    game.LoadScene("LogScene");
    game.Frames(3);
    Check("registration");
    ASSERT_TRUE(game.World().Click("LogScene/RegisterScreen/SwitchButton"));
    game.Frames(2);
    Check("sign-in");
}

TEST_P(SceneLayoutTest, GameScreens) {
    game.World().EncryptedPrefs().SetString("UserTokenData", "tok-1");
    game.LoadScene("GameScene");
    game.Step(8); // signed in, the map loaded and its loading overlay gone
    Check("tutorial");
    Show("GameScene/UI/TutorialPanel", false);
    Check("map");

    // What stands over the map while a pixel is mined: the focus button, the
    // tap-tap panel and a notice, all at once.
    Show("GameScene/MapArea/FocusButton");
    Show("GameScene/MapArea/MineTimerReducer/TapTapPanel");
    UiUtils::Instance()->TopNotification("Reduced Mining Timer with 21sec!", 4, 0);
    game.Frames(2);
    Check("mining with tap-tap and a notice");
    Show("GameScene/MapArea/MineTimerReducer/TapTapPanel", false);

    struct Panel {
        const char* name;
        std::function<void()> open;
    };
    auto click = [this](const char* path) {
        return [this, path] {
            ASSERT_TRUE(game.World().Click(path)) << path;
            game.Frames(3);
        };
    };
    auto show = [this](const char* path) { return [this, path] { Show(path); }; };
    const std::string ui = "GameScene/UI/";
    const Panel panels[] = {
        {"GameMenu", click("GameScene/TopBar/MenuButton")},
        {"SettingsView", show("GameScene/UI/SettingsView")},
        {"ProfilePanel", click("GameScene/TopBar/ProfileButton")},
        {"FruitsPanel", click("GameScene/EconomyBar/Fruits")},
        {"DiggingsPanel", click("GameScene/EconomyBar/DiggingsButton")},
        {"MapsListMenu", click("GameScene/MapArea/MapsButton")},
        {"MapToolsPanel", show("GameScene/UI/MapToolsPanel")},
        {"NoJamsPopup", show("GameScene/UI/NoJamsPopup")},
        {"ChangePasswordScreen", show("GameScene/UI/ChangePasswordScreen")},
        {"InviteFriendScreen", show("GameScene/UI/InviteFriendScreen")},
        {"UserProfilePopup", show("GameScene/UI/UserProfilePopup")},
        {"ProfileOpenerMenu", show("GameScene/UI/ProfileOpenerMenu")},
        {"ServerErrorPanel", [this] { UiUtils::Instance()->ServerErrorState(true, "Uri: sync | down"); }},
        {"NoInternetPanel", [this] { UiUtils::Instance()->ShowNoInternet(true); }},
        {"Popup", [this] { UiUtils::Instance()->ShowPopup(true, "You want to Log Out?", nullptr, true); }},
    };
    for (const Panel& panel : panels) {
        panel.open();
        game.Frames(3);
        Check(panel.name);
        GameObject* o = game.World().Find(ui + panel.name);
        ASSERT_NE(o, nullptr) << panel.name;
        o->SetActive(false);
        game.Frames(2);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SceneLayoutTest,
                         testing::Values(ScreenSize{1080, 1920}, ScreenSize{1920, 1080}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             return info.param.width < info.param.height ? "Portrait" : "Landscape";
                         });

} // namespace
} // namespace pixora
