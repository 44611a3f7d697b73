/*
 * Drives the shared feedback surfaces through the active scene's UiUtils: popup, overlays, error
 * and offline panels, notifications. Outcomes are read back from object paths, texts, opened links
 * and the log. SetUp loads a scene holding only those surfaces; cases that need a signed-in player
 * or the game scene's own presenter script a validation answer first and then load the game scene
 * over it. Cases advance time with Frames and Step, so a duration is pinned by one check shortly
 * before its end and one shortly after.
 */
#include "tests/game/GameWorld.h"

#include "engine/DeviceCulture.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "protocol/UserDataManager.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace pixora {
namespace {

// Object paths begin with the scene's name, so these two hold only while UiScene is loaded; cases
// in the game scene spell out their own. They are wrapped in std::string before a child path is
// appended, because a string_view plus a literal does not compile.
constexpr std::string_view popup = "UiScene/UI/Popup";
constexpr std::string_view loading = "UiScene/UI/Loading";

// The shared surfaces on a scene that holds nothing else.
class UiUtilsTest : public testing::Test {
protected:
    // Runs after the member initializer has built the world. Restart does not repeat it, so a
    // restarted world has no scene until the case loads one.
    void SetUp() override { game->LoadUiScene(); }
    // Looked up at each call rather than kept, so it follows scene loads and Restart.
    // GameWorld::Ui throws if the active scene has no UiUtils.
    UiUtils& Ui() { return game->Ui(); }
    std::string At(std::string_view path) { return game->TextAt(path); }

    // One engine at a time: a case that needs a fresh world restarts this one.
    void Restart() {
        // The reset must come first: in the assignment alone, the new world would be constructed
        // before the old one is destroyed, and two engines would exist at once. References into
        // the old world dangle from here on.
        game.reset();
        game = std::make_unique<GameWorld>();
    }

    // Held by pointer so that Restart can replace it. GoogleTest builds a new fixture for each
    // case, so no world is carried from one case to the next.
    std::unique_ptr<GameWorld> game = std::make_unique<GameWorld>();
};

TEST_F(UiUtilsTest, ConfirmationPopupRunsItsCallbackOnlyOnThePositiveButton) {
    int yes = 0;
    bool closedBeforeCallback = false;
    // Records at the moment of the call whether the popup is already hidden. A callback may open
    // another popup, which a close coming after it would take down.
    auto callback = [&] {
        ++yes;
        closedBeforeCallback = !game->Shown(popup);
    };
    Ui().ShowPopup(true, "Sure?", callback, true);
    game->Frames(1);
    EXPECT_EQ(At(std::string(popup) + "/Card/Text"), "Sure?");
    EXPECT_EQ(At(std::string(popup) + "/Card/YesButton/Label"), "Yes");
    // No closes the popup and drops the callback: the count is still 0 here, and still 0 after the
    // plain message below.
    ASSERT_TRUE(game->World().Click(std::string(popup) + "/Card/NoButton"));
    EXPECT_FALSE(game->Shown(popup));
    EXPECT_EQ(yes, 0);

    // The next message popup is a plain "Ok" that only closes.
    Ui().ShowPopup(true, "Saved", nullptr, false);
    game->Frames(1);
    EXPECT_FALSE(game->Shown(std::string(popup) + "/Card/NoButton"));
    EXPECT_EQ(At(std::string(popup) + "/Card/YesButton/Label"), "Ok");
    ASSERT_TRUE(game->World().Click(std::string(popup) + "/Card/YesButton"));
    EXPECT_FALSE(game->Shown(popup));
    EXPECT_EQ(yes, 0);

    // The same callback is handed over again, so the count going from 0 to 1 belongs to this click
    // on Yes alone.
    Ui().ShowPopup(true, "Sure?", callback, true);
    game->Frames(1);
    ASSERT_TRUE(game->World().Click(std::string(popup) + "/Card/YesButton"));
    EXPECT_EQ(yes, 1);
    EXPECT_TRUE(closedBeforeCallback);
    // Closing also resets the card: the question is emptied and the button is back to "Ok", so
    // nothing of a confirmation is left for the next popup.
    EXPECT_EQ(At(std::string(popup) + "/Card/Text"), "");
    EXPECT_EQ(At(std::string(popup) + "/Card/YesButton/Label"), "Ok");
}

TEST_F(UiUtilsTest, TimedOverlayCountsToItsShowTimeThenCloses) {
    int done = 0;
    // The percentage is elapsed time over show time: 1.0 of 2.0 s gives 50%, and 1.95 s gives
    // 97.5%, shown as 97%. The overlay is still up there with its callback not run; at 2.05 s it
    // has closed and called back once.
    Ui().ShowLoadingVoid(true, 2.0, "Saving...", [&] { ++done; });
    EXPECT_TRUE(game->Shown(loading));
    EXPECT_EQ(At(std::string(loading) + "/Card/Caption"), "Saving...");
    game->Step(1.0);
    EXPECT_EQ(At(std::string(loading) + "/Card/Percents"), "50%");
    // The fill is a fraction from 0 to 1, not a percentage; the tolerance leaves room for the time
    // not landing exactly on a frame.
    EXPECT_NEAR(Ui()._loadingSlider->FillAmount(), 0.5f, 0.01f);
    game->Step(0.95);
    EXPECT_EQ(At(std::string(loading) + "/Card/Percents"), "97%");
    EXPECT_EQ(done, 0);
    game->Step(0.1);
    EXPECT_FALSE(game->Shown(loading));
    EXPECT_FALSE(Ui().loadingActive);
    EXPECT_EQ(done, 1);
}

TEST_F(UiUtilsTest, TimedOverlayWithoutShowTimeStaysAndNeverCallsBack) {
    int done = 0;
    // A show time of 0 means no end, not an immediate one: after 30 s the overlay is still up at
    // 0%. Whoever opens it this way must close it, and cannot count on the callback.
    Ui().ShowLoadingVoid(true, 0.0, "Please wait", [&] { ++done; });
    game->Step(30.0);
    EXPECT_TRUE(game->Shown(loading));
    EXPECT_TRUE(Ui().loadingActive);
    EXPECT_EQ(At(std::string(loading) + "/Card/Percents"), "0%");
    EXPECT_EQ(done, 0);
}

TEST_F(UiUtilsTest, HidingTheTimedOverlayEarlyLetsItsRoutineFinish) {
    int done = 0;
    Ui().ShowLoadingVoid(true, 3.0, "Working", [&] { ++done; });
    game->Step(1.0);
    // Showing the persistent overlay takes the timed one down and clears loadingActive, but does
    // not stop its count. At 1.0 + 2.1 = 3.1 s the 3 s routine has ended and still ran its
    // callback, so work hung on that callback is not lost when the overlay is replaced.
    Ui().PersistentLoadingVoid(true, "Other", 0.0, nullptr);
    EXPECT_FALSE(game->Shown(loading));
    EXPECT_FALSE(Ui().loadingActive);
    game->Step(2.1);
    EXPECT_EQ(done, 1);
}

TEST_F(UiUtilsTest, PersistentOverlayWithAShowTimeStaysThatLongPlusFourTenths) {
    constexpr std::string_view overlay = "UiScene/UI/PersistentLoading";
    int done = 0;
    // Two ends are measured: the callback runs at the show time, between 1.95 and 2.05 s, while
    // the overlay itself goes 0.4 s later, between 2.35 and 2.45 s. Code in the callback therefore
    // runs with the overlay still on screen.
    Ui().PersistentLoadingVoid(true, "Please wait", 2.0, [&] { ++done; });
    EXPECT_TRUE(game->Shown(overlay));
    game->Step(1.95);
    EXPECT_EQ(done, 0);
    game->Step(0.1);
    EXPECT_EQ(done, 1);
    game->Step(0.3);
    EXPECT_TRUE(game->Shown(overlay)); // 2.35 s
    game->Step(0.1);
    EXPECT_FALSE(game->Shown(overlay)); // 2.45 s
}

TEST_F(UiUtilsTest, ServerErrorPanelEnablesTheReportOnlyForANewErrorText) {
    constexpr std::string_view panel = "UiScene/UI/ServerErrorPanel";
    Button* report = Ui().sendReport.Get();
    ASSERT_NE(report, nullptr);
    Ui().ServerErrorState(true, "Uri: a | boom");
    EXPECT_TRUE(game->Shown(panel));
    EXPECT_TRUE(report->Interactable());
    report->SetInteractable(false); // what a sent report does

    // The same text again leaves the button disabled, so one error is not reported twice.
    Ui().ServerErrorState(true, "Uri: a | boom");
    EXPECT_FALSE(report->Interactable());
    // Hiding passes no text and keeps the last one in errorMess. That kept text is what the next
    // error is compared with; if hiding cleared it, the same error would count as new when the
    // panel came back.
    Ui().ServerErrorState(false, std::nullopt);
    EXPECT_FALSE(game->Shown(panel));
    EXPECT_EQ(Ui().errorMess, "Uri: a | boom");
    EXPECT_FALSE(report->Interactable());

    Ui().ServerErrorState(true, "Uri: a | other");
    EXPECT_TRUE(report->Interactable());
    EXPECT_EQ(Ui().errorMess, "Uri: a | other");
}

// No answer at all says that the server cannot be reached and that the game
// keeps trying; Retry says that it tries.
TEST_F(UiUtilsTest, ServerErrorPanelSaysWhenTheServerCannotBeReached) {
    const std::string body = "UiScene/UI/ServerErrorPanel/Card/Body";
    Ui().ServerErrorState(true, "Uri: sync | Couldn't connect to server", true);
    EXPECT_EQ(game->TextAt(body),
              "The game server cannot be reached. The game keeps trying; Retry tries at once.");
    // The panel is still open from the call before, so this also shows that the body is rewritten
    // in place and does not keep the earlier wording.
    Ui().ServerErrorState(true, "Uri: sync | HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(game->TextAt(body),
              "The game server did not answer as expected. Try again, or send us a report.");
    Ui().ServerErrorState(true, "Uri: sync | Couldn't connect to server", true);
    ASSERT_TRUE(game->World().Click("UiScene/UI/ServerErrorPanel/Card/RetryButton"));
    // The notice is read after two frames, not straight after the click, to give it time to come
    // up.
    game->Frames(2);
    EXPECT_EQ(game->TextAt("UiScene/UI/Notification/Text"), "Trying the server again...");
}

TEST_F(UiUtilsTest, AspectRatioLabels) {
    struct Case {
        int width, height;
        const char* locale;
        const char* label;
    };
    // The label depends on the size and on the device's culture: 1250 / 1000 = 1.25 gives "5:4",
    // while 1080x1920 gives "9:16" under en_US and no label under de_DE. A 0x0 screen gives an
    // empty label too, so callers must cope with an empty string.
    const Case cases[] = {
        {1080, 1920, "en_US.UTF-8", "9:16"},
        {1080, 2400, "en_US.UTF-8", ""},
        {1600, 2400, "en_US.UTF-8", "2:3"},
        {1250, 1000, "en_US.UTF-8", "5:4"},
        {1024, 768, "en_US.UTF-8", "4:3"},
        {1500, 1000, "en_US.UTF-8", "3:2"},
        {1560, 1000, "en_US.UTF-8", "16:10"},
        {1600, 1000, "en_US.UTF-8", ""},
        {1770, 1000, "en_US.UTF-8", "16:9"},
        {1920, 1080, "en_US.UTF-8", ""},
        {2390, 1000, "en_US.UTF-8", "21:9"},
        {1080, 1920, "de_DE.UTF-8", ""},
        {0, 0, "en_US.UTF-8", ""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as all rows share one expectation.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.locale);
        game->World().Device().SetScreenSize({c.width, c.height});
        game->World().Device().SetCulture(DeviceCulture::FromLocale(c.locale));
        EXPECT_EQ(Ui().AspectRatio(), c.label);
    }
}

TEST_F(UiUtilsTest, SupportMailEscapesSpacesAsPercentTwenty) {
    Ui().SendEmail();
    // Must be an ASSERT: the next line indexes the list and would read past its end if nothing had
    // been opened.
    ASSERT_EQ(game->World().App().OpenedUrls().size(), 1u);
    const std::string& url = game->World().App().OpenedUrls()[0];
    EXPECT_EQ(url,
              "mailto:support@pixora.example?subject=Pixora%20Network%20Support%20%7C%20Sent%20from%3A%20"
              "fake-device-id%20%7C%20FakeOS%201.0%2FDesktop%3A%20Fake%20Model"
              "&body=Describe%20your%20problem%20here...");
    // In a mailto link a plus is a literal plus, not a space as in form data, so mail programs
    // would show it in the subject.
    EXPECT_EQ(url.find('+'), std::string::npos);
    // A real plus becomes %2B, and é becomes its two UTF-8 bytes, C3 and A9, each escaped by
    // itself.
    EXPECT_EQ(UiUtils::MyEscapeURL("a+b c&d=é"), "a%2Bb%20c%26d%3D%C3%A9");
}

// Only the sign-in goes: the device's settings and the tutorials seen stay,
// and the sign-in scene opens on sign-in for a device that signed in before.
TEST_F(UiUtilsTest, BackToLogSceneErasesOnlyTheSignIn) {
    // Values are put into both stores, plain and encrypted, so that erasing either one as a whole
    // would fail the checks below.
    game->World().Prefs().SetInt("Haptic", 1);
    game->World().EncryptedPrefs().SetString("UserTokenData", "t");
    game->World().EncryptedPrefs().SetInt("UserJoined", 1);
    game->World().EncryptedPrefs().SetInt("MapTutorialPassed", 1);
    Ui().BackToLogScene();
    // Two frames are enough here, unlike the sign-outs through UserDataManager, which keep the
    // game scene up for a while under a caption.
    game->Frames(2);
    EXPECT_FALSE(game->World().EncryptedPrefs().HasKey("UserTokenData"));
    EXPECT_EQ(game->World().Prefs().GetInt("Haptic"), 1);
    EXPECT_EQ(game->World().EncryptedPrefs().GetInt("MapTutorialPassed"), 1);
    EXPECT_EQ(game->ActiveScene(), GameWorld::signInScene);
    EXPECT_TRUE(game->Shown("LogScene/SignInScreen"));
    EXPECT_FALSE(game->Shown("LogScene/RegisterScreen"));
}

TEST_F(UiUtilsTest, NoInternetPanelFollowsReachability) {
    constexpr std::string_view panel = "UiScene/UI/NoInternetPanel";
    // The root's address stands for the loaded scene: a different address means that the scene was
    // reloaded. It is only compared, never followed, since the object may be gone by then.
    GameObject* before = &game->World().Root();
    game->World().Device().reachability = NetworkReachability::NotReachable;
    game->Step(2.05);
    EXPECT_TRUE(game->Shown(panel));
    // Six more seconds offline must neither repeat the log line nor reload the scene; the panel is
    // raised once per outage.
    game->Step(6.0);
    EXPECT_EQ(game->Log().Count("Error: Check internet connection!"), 1u);
    EXPECT_EQ(&game->World().Root(), before);

    game->World().Device().reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    game->Step(2.05);
    EXPECT_NE(&game->World().Root(), before); // reloaded
    EXPECT_FALSE(game->Shown(panel));
    GameObject* reloaded = &game->World().Root();
    // Once back online the scene is reloaded a single time. Were each successful check to reload,
    // the root would change again in these 6 s.
    game->Step(6.0);
    EXPECT_EQ(&game->World().Root(), reloaded);
}

TEST_F(UiUtilsTest, NoInternetRetryChecksAndReloadsTheScene) {
    game->World().Device().reachability = NetworkReachability::NotReachable;
    game->Step(2.05);
    ASSERT_TRUE(game->Shown("UiScene/UI/NoInternetPanel"));
    GameObject* before = &game->World().Root();
    ASSERT_TRUE(game->World().Click("UiScene/UI/NoInternetPanel/Card/RetryButton"));
    // Retry reloads even though the device is still offline, and the case steps no time between
    // the click and this check. The automatic path above reloads only when the connection is back.
    EXPECT_NE(&game->World().Root(), before);
    // Still offline: the reloaded scene shows the panel again at its first check.
    EXPECT_TRUE(game->Shown("UiScene/UI/NoInternetPanel"));
}

TEST_F(UiUtilsTest, TwoOverlappingNotifications) {
    // Both presenters: the built-in bar here, the game scene's own presenter below.
    for (bool gameScene : {false, true}) {
        SCOPED_TRACE(gameScene ? "game scene presenter" : "built-in bar");
        // Each round needs its own world, so that no notice or timer of the round before is left.
        // The reference below must be taken after this call.
        Restart();
        GameWorld& world = *game;
        // Scripted before the scene is loaded, because the game scene validates as soon as it
        // starts.
        world.Server().Script("/validate", {ScriptedServer::Json(200, GameWorld::UserJson(1, "a", false))});
        if (gameScene)
            world.StartGame();
        else
            world.LoadUiScene();
        const std::string bar = std::string(gameScene ? "GameScene" : "UiScene") + "/UI/Notification";
        world.Ui().TopNotification("first", 4.0, 0.0);
        world.Step(0.1);
        EXPECT_TRUE(world.Shown(bar));
        EXPECT_EQ(world.TextAt(bar + "/Text"), "first");
        world.Step(0.9);
        // Shown at 1.0 s, so its own end is at 5.0 s, while the first one's timer still runs out
        // at 4.0 s.
        world.Ui().TopNotification("second", 4.0, 0.0);
        world.Step(0.1);
        EXPECT_EQ(world.TextAt(bar + "/Text"), "second");
        world.Step(2.85); // 3.95 s after the first
        EXPECT_TRUE(world.Shown(bar));
        EXPECT_EQ(world.TextAt(bar + "/Text"), "second");
        world.Step(0.1);
        EXPECT_TRUE(world.Shown(bar)) << "the first one's end leaves the newer notice its time";
        EXPECT_EQ(world.TextAt(bar + "/Text"), "second");
        // Shown at 4.05 s and due to end at 8.05 s. The check at 5.05 s lies past the second one's
        // end, the last one at 8.15 s past its own.
        world.Ui().TopNotification("third", 4.0, 0.0);
        world.Step(0.1);
        EXPECT_EQ(world.TextAt(bar + "/Text"), "third");
        world.Step(0.9); // 5.05 s: the second one's end
        EXPECT_TRUE(world.Shown(bar));
        EXPECT_EQ(world.TextAt(bar + "/Text"), "third");
        world.Step(3.1); // the third one's own 4 s are over
        EXPECT_FALSE(world.Shown(bar));
    }
}

TEST_F(UiUtilsTest, LinksOpenTheConfiguredAddresses) {
    game->Server().Script("/validate", {ScriptedServer::Json(200, GameWorld::UserJson(1, "a", false))});
    game->StartGame();
    game->Frames(3);
    struct Case {
        const char* button;
        const char* url;
    };
    const Case cases[] = {
        {"TermsButton", "https://pixora.example/terms"},
        {"PrivacyButton", "https://pixora.example/privacy"},
        {"SiteButton", "https://pixora.example/"},
        {"SocialButton", "https://social.pixora.example/pixora"},
    };
    // Opened directly instead of through the profile button, since only the link buttons on the
    // panel matter here.
    game->User()._profileUI->SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Without clearing, the list would grow with each button, and the checks for exactly one
        // entry and for entry 0 would see the first link again.
        game->World().App().ClearOpenedUrls();
        ASSERT_TRUE(game->World().Click(std::string("GameScene/UI/ProfilePanel/Card/") + c.button));
        ASSERT_EQ(game->World().App().OpenedUrls().size(), 1u);
        EXPECT_EQ(game->World().App().OpenedUrls()[0], c.url);
    }
}

TEST_F(UiUtilsTest, SyncOverlayWhenASignedInPlayerComesBack) {
    constexpr std::string_view overlay = "GameScene/UI/PersistentLoading";
    game->Server().Script("/validate", {ScriptedServer::Json(200, GameWorld::UserJson(1, "a", false))});
    game->StartGame();
    game->Frames(3);
    // Takes down the start-up overlay, which would otherwise be mistaken for the one that the
    // focus change shows.
    Ui().PersistentLoadingVoid(false, "", 0.0, nullptr);
    game->World().SetFocus(false);
    EXPECT_FALSE(game->Shown(overlay));
    game->World().SetFocus(true);
    EXPECT_TRUE(game->Shown(overlay));
    EXPECT_EQ(game->TextAt(std::string(overlay) + "/Card/Caption"), "Sync...");
    // Still up at 1.35 s and gone at 1.45 s, which fits a show time of 1 s plus the 0.4 s that a
    // persistent overlay stays on.
    game->Step(1.35);
    EXPECT_TRUE(game->Shown(overlay));
    game->Step(0.1);
    EXPECT_FALSE(game->Shown(overlay));

    // Not while a timed overlay runs.
    Ui().ShowLoadingVoid(true, 5.0, "Loading...", nullptr);
    game->World().SetFocus(false);
    game->World().SetFocus(true);
    EXPECT_FALSE(game->Shown(overlay));
}

TEST_F(UiUtilsTest, NoSyncOverlayOnTheSignInScreenOrWhenSignedOut) {
    game->World().SetFocus(false);
    game->World().SetFocus(true);
    EXPECT_FALSE(game->Shown("UiScene/UI/PersistentLoading"));

    Restart();
    GameWorld& world = *game;
    // An error answer leaves the player signed out but in the game scene, so the missing overlay
    // below is due to the sign-in state and not to the scene.
    world.Server().Script("/validate", {ScriptedServer::Json(500, "{}")});
    world.StartGame();
    world.Frames(3);
    world.Ui().PersistentLoadingVoid(false, "", 0.0, nullptr);
    world.World().SetFocus(false);
    world.World().SetFocus(true);
    EXPECT_FALSE(world.Shown("GameScene/UI/PersistentLoading"));
}

} // namespace
} // namespace pixora
