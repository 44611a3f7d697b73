/*
 * Runs the player's session from start-up to sign-out against scripted answers. StartGame stores a
 * token and loads the game scene, which validates at once; a good answer fills the top bar,
 * registers for push, sends the player id and starts the map world. A refused sign-in leads back
 * to the sign-in scene, an error status to the error panel, and a lost connection to repeats
 * before that panel. Answers must therefore be scripted before the scene is loaded, and the cases
 * tell these paths apart by counting requests as well as by looking at the screen.
 */
#include "tests/game/GameWorld.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "map/WebSystem.h"
#include "protocol/UserDataManager.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace pixora {
namespace {

using Answer = ScriptedServer::Answer;

// These paths exist only in the game scene; after a sign-out the cases use paths under LogScene
// instead.
constexpr std::string_view bar = "GameScene/TopBar";
constexpr std::string_view notice = "GameScene/UI/Notification";
constexpr std::string_view serverError = "GameScene/UI/ServerErrorPanel";
constexpr std::string_view persistent = "GameScene/UI/PersistentLoading";

class UserDataManagerTest : public testing::Test {
protected:
    // Answers are used in order and the last one serves every further request: a single Drop fails
    // all four attempts of the network case. A second call replaces the script, so a case can
    // bring the server back halfway.
    void Validates(std::vector<Answer> answers) { game->Server().Script("/validate", std::move(answers)); }
    std::string Text(std::string_view child) {
        return game->TextAt(std::string(bar) + "/" + std::string(child));
    }
    // Counts requests received, dropped ones included, since the world was built. It is a running
    // total, not the number since the last check.
    size_t Validations() { return game->Server().Count("/validate"); }
    // Leaves the app and comes back to it, which validates again only for a signed-in player. The
    // two frames let the answer arrive and be applied.
    void Refocus() {
        game->World().SetFocus(false);
        game->World().SetFocus(true);
        game->Frames(2);
    }

    // One engine at a time: a case that needs a fresh world restarts this one.
    void Restart() {
        // Destroys the old world before the new one is built. The new one starts with the quiet
        // default script and empty counts, so answers must be scripted again.
        game.reset();
        game = std::make_unique<GameWorld>();
    }

    std::unique_ptr<GameWorld> game = std::make_unique<GameWorld>();
};

TEST_F(UserDataManagerTest, StartUpValidatesWithTheStoredTokenAndFillsTheTopBar) {
    Validates({ScriptedServer::Json(200, GameWorld::UserJson(42, "alice", false))});
    game->Server().Script("/player_id", {ScriptedServer::Json(200, R"({"player_id":"42"})")});
    game->StartGame("tok-1");

    // Before any answer: the overlay is up and the version label is set.
    EXPECT_TRUE(game->Shown(persistent));
    EXPECT_EQ(game->TextAt(std::string(persistent) + "/Card/Caption"), "Loading the Map...");
    EXPECT_EQ(Text("Version"), "0.1.0 - 7");
    EXPECT_EQ(game->Requests().Headers().Get("Authorization"), "Bearer tok-1");

    game->Frames(3);
    // Taken as a copy, so the entries and the iterator found below do not depend on what the
    // server receives later.
    auto received = game->Server().Requests();
    ASSERT_GE(received.size(), 2u);
    // Validation must be the very first request: the player id and the map requests depend on its
    // answer.
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].target, "/validate");
    EXPECT_EQ(received[0].headers["authorization"], "Bearer tok-1");
    EXPECT_EQ(Text("NameArea/UserName"), "alice");
    EXPECT_EQ(Text("AurCoins/Value"), "120");
    EXPECT_EQ(Text("LuckyCoins/Value"), "7");
    EXPECT_TRUE(game->User().signedIn);
    EXPECT_EQ(WebSystem::Existing()->userId, 42);
    // The map comes from the loc_map_id of 5 in the validation answer.
    EXPECT_EQ(WebSystem::Existing()->mapId, 5);

    // Push registration in its order, then the player id as decimal text.
    const PushNotifications& push = game->Push();
    // The whole list is compared, so an extra, missing or moved call fails. The consent setting
    // comes before Initialize, and the permission prompt comes last, after the player has been
    // identified.
    EXPECT_EQ(push.Calls(), (std::vector<std::string>{"SetLogLevel", "SetRequiresUserPrivacyConsent",
                                                      "SetLocationShared", "Initialize", "SetEmail",
                                                      "SetExternalUserId", "PromptForPushNotifications"}));
    EXPECT_EQ(push.LogLevel(), PushLogLevel::Warn);
    EXPECT_EQ(push.AlertLevel(), PushLogLevel::None);
    EXPECT_EQ(push.Email(), "alice@example.com");
    EXPECT_EQ(push.ExternalUserId(), "42");
    // The player id and the map world's first request leave in the same frame.
    auto playerId = std::find_if(received.begin(), received.end(),
                                 [](const ScriptedServer::Received& r) { return r.target == "/player_id"; });
    ASSERT_NE(playerId, received.end());
    EXPECT_EQ(playerId->body, R"({"player_id":"42"})");
    EXPECT_TRUE(game->Log().Contains("Set Player Id: 42"));
    // One validation starts the map world exactly once; later cases use this count to tell a
    // restart from a mere refresh.
    EXPECT_EQ(game->MapWorldStarts(), 1u);
}

TEST_F(UserDataManagerTest, AuthenticationFailuresSignOutAndEraseBothStores) {
    struct Case {
        const char* what;
        Answer answer;
    };
    // The status decides, not the reason phrase, so a 401 with its own wording signs out like a
    // plain one. The last row is the reverse: a 403 counts as a sign-in failure because of its
    // detail text.
    Answer expired = ScriptedServer::Json(401, R"({"detail":"token expired"})");
    expired.reason = "Token Expired";
    const Case cases[] = {
        {"401 with an empty body", ScriptedServer::Json(401, "")},
        {"401 with another reason phrase", expired},
        {"Not authenticated with another status",
         ScriptedServer::Json(403, R"({"detail":"Not authenticated"})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        GameWorld& world = *game;
        world.Server().Script("/validate", {c.answer});
        world.World().EncryptedPrefs().SetInt("TutorialPassed", 1);
        world.World().EncryptedPrefs().SetInt("MapTutorialPassed", 1);
        world.World().Prefs().SetInt("Haptic", 1);
        world.StartGame();
        world.Frames(3);
        // Sign-out has two stages: first the flag drops and the caption goes up with the game
        // scene still loaded, then, within the next second, the sign-in scene replaces it.
        EXPECT_FALSE(world.User().signedIn);
        EXPECT_TRUE(world.Shown(persistent));
        EXPECT_EQ(world.TextAt(std::string(persistent) + "/Card/Caption"), "Back to Login...");
        EXPECT_EQ(world.ActiveScene(), GameWorld::gameScene);
        world.Step(1.0);
        EXPECT_EQ(world.ActiveScene(), GameWorld::signInScene);
        EXPECT_FALSE(world.World().EncryptedPrefs().HasKey("UserTokenData"));
        EXPECT_TRUE(world.World().EncryptedPrefs().HasKey("MapTutorialPassed")) << "the tutorial stays seen";
        EXPECT_TRUE(world.World().Prefs().HasKey("Haptic")) << "the device's settings stay";
        // The default request headers are emptied as well; otherwise requests from the sign-in
        // scene would still carry the refused token.
        EXPECT_TRUE(world.Requests().Headers().All().empty());
        // A refused sign-in is not a server fault, so no error panel may follow the player to the
        // sign-in scene.
        EXPECT_FALSE(world.Shown("LogScene/UI/ServerErrorPanel"));
    }
}

TEST_F(UserDataManagerTest, NoStoredTokenSendsABareBearerAndSignsOut) {
    Validates({ScriptedServer::Json(401, "")});
    SceneManager& scenes = game->World().GetEngine().Scenes();
    // Loaded through the scene manager because StartGame would store a token first, and this case
    // needs none.
    scenes.LoadSceneNow(scenes.IndexOf(GameWorld::gameScene));
    game->Frames(3);
    EXPECT_EQ(game->Requests().Headers().Get("Authorization"), "Bearer ");
    // The rfind call with position 0 is a starts-with test. Only the prefix is compared because
    // the space after "Bearer" is not part of a header value once HTTP has trimmed it.
    EXPECT_EQ(game->Server().Requests().at(0).headers["authorization"].rfind("Bearer", 0), 0u);
    game->Step(1.0);
    EXPECT_EQ(game->ActiveScene(), GameWorld::signInScene);
}

TEST_F(UserDataManagerTest, ServerErrorStatusShowsTheErrorPanelAtOnceAndStays) {
    Validates({ScriptedServer::Json(500, R"({"detail":"database down"})")});
    game->StartGame();
    game->Frames(3);
    // An answer with an error status is final: a single request, with none of the repeats that a
    // lost connection gets.
    EXPECT_EQ(Validations(), 1u);
    EXPECT_TRUE(game->Shown(serverError));
    ASSERT_TRUE(game->Ui().errorMess);
    EXPECT_EQ(*game->Ui().errorMess,
              "Uri: " + game->Server().BaseUrl() + "validate | HTTP/1.1 500 Internal Server Error");
    EXPECT_TRUE(game->Log().Contains(R"(Error: {"detail":"database down"} > )"));
    // Longer than a sign-out takes, so still being in the game scene shows that a 500 does not
    // sign the player out.
    game->Step(2.0);
    EXPECT_EQ(game->ActiveScene(), GameWorld::gameScene);
    EXPECT_FALSE(game->User().signedIn);
    // Not signed in: coming back to the app does not validate again.
    Refocus();
    EXPECT_EQ(Validations(), 1u);
}

TEST_F(UserDataManagerTest, NetworkFailureIsRepeatedThreeTimesThreeSecondsApart) {
    Validates({ScriptedServer::Drop()});
    game->StartGame();
    // Attempts go out at about 0, 3, 6 and 9 s: three by 8.5 s and the fourth by 9.5 s. The panel
    // waits for the last one to fail, so a short outage shows no error.
    game->Step(8.5);
    EXPECT_EQ(Validations(), 3u);
    EXPECT_FALSE(game->Shown(serverError));
    game->Step(1.0);
    EXPECT_EQ(Validations(), 4u);
    EXPECT_TRUE(game->Shown(serverError));
    // No fifth attempt comes by itself; after the panel is up, another validation needs the
    // player.
    game->Step(10.0);
    EXPECT_EQ(Validations(), 4u);
}

// The server was down at start-up: Retry on the error panel validates first,
// and the map world then starts on the player's own map.
TEST_F(UserDataManagerTest, RetryBeforeAnyValidationValidatesFirst) {
    Validates({ScriptedServer::Drop()});
    game->StartGame();
    game->Step(10.0);
    ASSERT_TRUE(game->Shown(serverError));
    EXPECT_EQ(game->MapWorldStarts(), 0u);
    Validates({ScriptedServer::Json(200, GameWorld::UserJson(9, "carol", false))});
    ASSERT_TRUE(game->World().Click(std::string(serverError) + "/Card/RetryButton"));
    game->Frames(3);
    // Four failed attempts within the first 10 s plus the one that Retry sends.
    EXPECT_EQ(Validations(), 5u);
    EXPECT_TRUE(game->User().signedIn);
    // An ASSERT, so that the loop below is known to find its one map request; without any, it
    // would pass with nothing checked.
    ASSERT_EQ(game->MapWorldStarts(), 1u);
    for (const auto& r : game->Server().Requests()) {
        if (r.target == "/map") {
            EXPECT_EQ(r.body, R"({"map_id":5})");
        }
    }
}

TEST_F(UserDataManagerTest, ARepeatThatGetsThroughSignsIn) {
    Validates({ScriptedServer::Drop(), ScriptedServer::Drop(),
               ScriptedServer::Json(200, GameWorld::UserJson(7, "bob", false))});
    game->StartGame();
    // The two drops use the attempts at about 0 and 3 s; the third, at about 6 s, succeeds.
    game->Step(6.5);
    EXPECT_TRUE(game->User().signedIn);
    EXPECT_EQ(Text("NameArea/UserName"), "bob");
    EXPECT_FALSE(game->Shown(serverError)) << (game->Ui().errorMess ? *game->Ui().errorMess : "");
}

TEST_F(UserDataManagerTest, DeveloperNoticeOncePerStartNotAfterAFocusValidation) {
    Validates({ScriptedServer::Json(200, GameWorld::UserJson(1, "dev", true))});
    game->StartGame();
    game->Frames(3);
    EXPECT_TRUE(game->Shown(std::string(bar) + "/DevBadge"));
    // The notice comes about 6 s after the start: not yet up at 5.8 s, up at 6.1 s.
    game->Step(5.8);
    EXPECT_FALSE(game->Shown(notice));
    game->Step(0.3);
    EXPECT_TRUE(game->Shown(notice));
    EXPECT_EQ(game->TextAt(std::string(notice) + "/Text"), "Developer Mode is Active!");
    game->Step(4.0);
    EXPECT_FALSE(game->Shown(notice));

    Refocus();
    EXPECT_EQ(Validations(), 2u);
    // Twice the notice's delay, so a second notice set off by the focus validation would have
    // appeared. The map world and the push prompt must not be repeated either, because the player
    // was signed in all along.
    game->Step(12.0);
    EXPECT_EQ(game->MapWorldStarts(), 1u);
    EXPECT_FALSE(game->Shown(notice));
    EXPECT_EQ(game->Push().PromptCount(), 1);
}

// A validation answered while a join is under way (a focus regain just after
// the join) names the old map: the client keeps the map it joins, and asks
// for it, syncs on it and mines on it.
TEST_F(UserDataManagerTest, AValidationDuringAJoinKeepsTheMapBeingJoined) {
    Validates({ScriptedServer::Json(200, GameWorld::UserJson(42, "alice", false))});
    game->StartGame();
    game->Step(1.0);
    WebSystem& web = *WebSystem::Existing();
    ASSERT_EQ(web.mapId, 5);
    web.JoinNewMap(6);
    // The scripted answer still names map 5, while the join has already moved the client to map 6.
    Refocus();
    EXPECT_EQ(web.mapId, 6);
    EXPECT_TRUE(game->Log().Contains("map 6 is being joined; the validation's map 5 is not taken"));
    game->Step(4.0);
    auto received = game->Server().Requests();
    std::string lastSync;
    // Each match overwrites the one before, so the last sync counts; earlier ones rightly named
    // map 5. If no sync was sent, the string stays empty and the check fails.
    for (const ScriptedServer::Received& r : received)
        if (r.target == "/sync")
            lastSync = r.body;
    EXPECT_NE(lastSync.find("\"map_id\":6"), std::string::npos) << lastSync;
}

TEST_F(UserDataManagerTest, DeveloperObjectsHiddenAgainForANonDeveloper) {
    Validates({ScriptedServer::Json(200, GameWorld::UserJson(1, "dev", true)),
               ScriptedServer::Json(200, GameWorld::UserJson(1, "dev", false, 99, 3))});
    game->StartGame();
    game->Frames(3);
    EXPECT_TRUE(game->Shown(std::string(bar) + "/DevBadge"));
    // The profile button validates as well as opening the panel, and so fetches the second answer,
    // in which the player is no longer a developer.
    ASSERT_TRUE(game->World().Click("GameScene/TopBar/ProfileButton"));
    game->Frames(2);
    EXPECT_TRUE(game->Shown("GameScene/UI/ProfilePanel"));
    EXPECT_FALSE(game->Shown(std::string(bar) + "/DevBadge"));
    EXPECT_FALSE(game->Shown("GameScene/UI/ProfilePanel/Card/InvitedFriendsButton"));
    // 99 instead of the default 120 shows that the second answer was applied, and that the badge
    // is not hidden for some other reason.
    EXPECT_EQ(Text("AurCoins/Value"), "99");
}

TEST_F(UserDataManagerTest, AValidationWithoutRewardsChangesNothing) {
    // The id and name are there but the rewards are missing. The answer is refused as a whole: no
    // name in the top bar, no user data and no push registration, although the status was 200.
    Validates({ScriptedServer::Json(200, R"({"id":3,"username":"eve"})")});
    game->StartGame();
    game->Frames(3);
    EXPECT_FALSE(game->User().signedIn);
    EXPECT_EQ(game->User().userData, nullptr);
    EXPECT_EQ(Text("NameArea/UserName"), "");
    EXPECT_TRUE(game->Log().Contains("rewards"));
    EXPECT_TRUE(game->Push().Calls().empty());
}

TEST_F(UserDataManagerTest, AValidationFromTheUiAfterAnErrorStartsTheSystemsAgain) {
    Validates({ScriptedServer::Json(200, GameWorld::UserJson(2, "carol", false)),
               ScriptedServer::Json(500, "{}"),
               ScriptedServer::Json(200, GameWorld::UserJson(2, "carol", false))});
    game->Server().Script("/player_id", {ScriptedServer::Json(200, "{}"),
                                         ScriptedServer::Json(400, R"({"detail":"Player id refused"})")});
    game->StartGame();
    game->Frames(3);
    EXPECT_EQ(game->MapWorldStarts(), 1u);
    // This takes the second answer, the 500, which clears signedIn. That is why the next good
    // validation counts as a new start.
    Refocus();
    EXPECT_FALSE(game->User().signedIn);
    EXPECT_TRUE(game->Shown(serverError));

    // The top bar stays usable below the panel; the profile button validates.
    ASSERT_TRUE(game->World().Click("GameScene/TopBar/ProfileButton"));
    game->Frames(3);
    EXPECT_TRUE(game->User().signedIn);
    EXPECT_TRUE(game->Shown("GameScene/UI/ProfilePanel"));
    // The map world and the push registration run a second time because the sign-in had been lost.
    // A validation while still signed in repeats neither, as the developer case shows.
    EXPECT_EQ(game->MapWorldStarts(), 2u);
    EXPECT_EQ(game->Push().PromptCount(), 2);
    // A refused player id is a notice, nothing more.
    EXPECT_TRUE(game->Shown(notice));
    // The server's detail text is shown with an exclamation mark added, and the player stays
    // signed in.
    EXPECT_EQ(game->TextAt(std::string(notice) + "/Text"), "Player id refused!");
}

TEST_F(UserDataManagerTest, LogOutAsksFirstAndOnlyYesSignsOut) {
    Validates({ScriptedServer::Json(200, GameWorld::UserJson(1, "alice", false))});
    game->StartGame();
    game->Frames(3);
    game->User().LogOutPopup();
    game->Frames(1);
    EXPECT_EQ(game->TextAt("GameScene/UI/Popup/Card/Text"), "You want to Log Out?");
    EXPECT_EQ(game->TextAt("GameScene/UI/Popup/Card/YesButton/Label"), "Yes");
    ASSERT_TRUE(game->World().Click("GameScene/UI/Popup/Card/NoButton"));
    EXPECT_FALSE(game->Shown("GameScene/UI/Popup"));
    // A confirmed sign-out is complete within 1.1 s, so 2 s without a scene change shows that No
    // started nothing.
    game->Step(2.0);
    EXPECT_EQ(game->ActiveScene(), GameWorld::gameScene);
    EXPECT_TRUE(game->World().EncryptedPrefs().HasKey("UserTokenData"));

    // Stored as 0 and read back with a default of -1, so a kept value can be told from an erased
    // one.
    game->World().Prefs().SetInt("Haptic", 0);
    game->User().LogOutPopup();
    game->Frames(1);
    ASSERT_TRUE(game->World().Click("GameScene/UI/Popup/Card/YesButton"));
    EXPECT_FALSE(game->Shown("GameScene/UI/Popup"));
    game->Step(1.1);
    EXPECT_EQ(game->ActiveScene(), GameWorld::signInScene);
    EXPECT_FALSE(game->World().EncryptedPrefs().HasKey("UserTokenData"));
    EXPECT_EQ(game->World().Prefs().GetInt("Haptic", -1), 0) << "the haptic setting survives";
    EXPECT_EQ(game->World().EncryptedPrefs().GetInt("MapTutorialPassed"), 1) << "no tutorial again";
}

} // namespace
} // namespace pixora
