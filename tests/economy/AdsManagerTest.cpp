/*
 * Checks when the ad manager runs the continuation it is given, as interstitials, rewarded videos,
 * banners and offerwalls are asked for, closed, paused or cut off. A test builds a fresh world,
 * may set the ad stock or switch ads off, calls Start() and then shows an ad with a counting
 * continuation. It steps the clock, clicks the panel's buttons and reads the run count, the log,
 * the volume and the analytics events. The volume is reached through static calls rather than
 * through the world, so the tests that check it set it to 1 first.
 */
#include "economy/AdsManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioListener.h"
#include "protocol/records/User.h"
#include "scenes/AdsBuilder.h"
#include "sdk/ads/HouseAds.h"
#include "sdk/analytics/Analytics.h"
#include "tests/support/ConnectedWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

constexpr std::string_view panel = "GameScene/HouseAds/AdPanel";
constexpr std::string_view closeButton = "GameScene/HouseAds/AdPanel/CloseButton";

// The game scene's ads on a headless world: the ad manager, the house-ad panel
// over an empty scene, and the player anna (id 42) once Start() is called.
class AdsWorld : public ConnectedWorld {
public:
    // The build callback fills manager while the scene loads, so the pointer is null until then.
    // Ads are not started here: a test can still change the stock or turn ads off before Start().
    AdsWorld() {
        World().GetEngine().Scenes().Register(
            "GameScene", [this](Scene& scene) { manager = AdsBuilder::Build(scene.Root(), Services()); });
        LoadScene("GameScene");
        Frames(1);
    }
    void Start() {
        User anna;
        anna.username = "anna";
        anna.id = 42;
        manager->InitiateAdsAndAnalytics(anna);
    }
    // A continuation that counts its runs.
    AdCallback Counting(std::string name = "Continue") {
        // The log prints this name when the continuation runs, as in "JoinNewMap was caled!". The
        // lambda holds this, so the callback must not run after the world is gone.
        return AdCallback(std::move(name), [this] { ++runs; });
    }

    AdsManager* manager = nullptr;
    int runs = 0;
};

// The two main kinds differ when out of stock: the interstitial runs its continuation at once,
// while the video leaves it unrun. Offerwall and banner requests store the continuation and open
// no panel.
TEST(AdsManager, ShowAdTable) {
    struct Case {
        const char* name;
        Ads kind;
        bool inStock;
        bool panelShown;
        int runsAtOnce;
        int runsWhenOver; // after the ad's time and a press on close
    };
    const Case cases[] = {
        {"interstitial ready", Ads::INTERSTITIAL, true, true, 0, 1},
        {"interstitial not ready", Ads::INTERSTITIAL, false, false, 1, 1},
        {"video available", Ads::REWARDED_VIDEO, true, true, 0, 1},
        {"no video", Ads::REWARDED_VIDEO, false, false, 0, 0},
        {"offerwall", Ads::OFFERWALL, true, false, 0, 0},
        {"banner", Ads::BANNER, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        w.Ads().SetStock(AdUnit::Interstitial, c.inStock);
        w.Ads().SetStock(AdUnit::RewardedVideo, c.inStock);
        w.Start();
        w.manager->ShowAd("Place", c.kind, w.Counting());
        // Even the rows that show nothing fill the slot, and a continuation that has already run
        // stays in it.
        ASSERT_TRUE(w.manager->tempFunction.has_value());
        EXPECT_EQ(w.manager->tempFunction->name, "Continue");
        EXPECT_EQ(w.Shown(panel), c.panelShown);
        EXPECT_EQ(w.runs, c.runsAtOnce);
        // 5.1 s is past both the interstitial's two-second lock and the video's five seconds, so
        // one step serves all rows.
        w.Step(5.1);
        if (w.Shown(panel)) {
            // Rows without a panel have no button to press. A watched video has already paid by
            // now, so this press must not pay it a second time.
            EXPECT_TRUE(w.World().Click(closeButton));
        }
        EXPECT_EQ(w.runs, c.runsWhenOver);
        EXPECT_FALSE(w.Shown(panel));
        EXPECT_EQ(w.Log().Contains("Continue was caled!"), c.runsWhenOver > 0);
    }
}

TEST(AdsManager, InterstitialCannotBeClosedForTwoSecondsAndRunsTheJoinWhenOver) {
    AdsWorld w;
    w.Start();
    w.manager->ShowAd("JoinMap", Ads::INTERSTITIAL, w.Counting("JoinNewMap"));
    EXPECT_TRUE(w.Log().Contains("INTERESTIAL AD PLACEMENT: JoinMap"));
    // The result of a press is ignored while the close is locked: at 0 s and at 1.0 s the panel
    // must stay and runs must stay 0. The third press comes at 1.0 + 1.1 = 2.1 s, past the lock.
    w.World().Click(closeButton);
    w.Step(1.0);
    w.World().Click(closeButton);
    EXPECT_TRUE(w.Shown(panel));
    EXPECT_EQ(w.runs, 0);
    w.Step(1.1);
    ASSERT_TRUE(w.World().Click(closeButton));
    EXPECT_EQ(w.runs, 1);
    EXPECT_TRUE(w.Log().Contains("JoinNewMap was caled!"));
    // The next interstitial is loaded after every close.
    EXPECT_TRUE(w.Ads().IsInterstitialReady());
}

TEST(AdsManager, AVideoClosedEarlyPaysNothingAndTheSoundComesBack) {
    AdsWorld w;
    w.Start();
    AudioListener::SetVolume(1.0f);
    w.manager->ShowAd("GetX3Jams", Ads::REWARDED_VIDEO, w.Counting());
    EXPECT_TRUE(w.Log().Contains("SHOW AD PLACEMENT: GetX3Jams"));
    EXPECT_EQ(AudioListener::Volume(), 0.0f);
    w.Step(2.1);
    // 5 s less the 2.1 s stepped leaves 2.9 s, which the countdown shows rounded up to 3.
    EXPECT_EQ(w.TextAt(std::string(panel) + "/Countdown"), "Reward in 3 s");
    ASSERT_TRUE(w.World().Click(closeButton));
    // Takes the clock past the video's full five seconds, so a reward still pending after the
    // close would show up as a run.
    w.Step(5.0);
    EXPECT_EQ(w.runs, 0);
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    // Shown twice: with the "placement" timer's duration, then without.
    int shown = 0;
    // A match adds true as 1, so the sum counts the events.
    for (const AnalyticsEvent& e : w.GetAnalytics().Recent())
        shown += e.kind == "ad" && e.action == "shown" && e.ad_type == "rewarded_video";
    EXPECT_EQ(shown, 2);
}

TEST(AdsManager, InterstitialMutesUntilClickedOrClosed) {
    AdsWorld w;
    w.Start();
    AudioListener::SetVolume(1.0f);
    w.manager->ShowAd("JoinMap", Ads::INTERSTITIAL, w.Counting());
    EXPECT_EQ(AudioListener::Volume(), 0.0f);
    // This click brings the sound back while the ad is still open.
    ASSERT_TRUE(w.World().Click(std::string(panel) + "/Banner/LearnMoreButton"));
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    EXPECT_EQ(w.GetAnalytics().Recent().back().action, "clicked");
    EXPECT_EQ(w.TextAt(std::string(panel) + "/Banner/Message"),
              "Thanks for your interest! More at pixora.example.");
    // Muting by hand separates the two causes: with the volume at 0 again, the 1 read below has to
    // come from the close.
    AudioListener::SetVolume(0.0f);
    w.Step(2.1);
    ASSERT_TRUE(w.World().Click(closeButton));
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
}

TEST(AdsManager, StoredContinuationRunsAgainUntilReplacedAndANoneSaysSo) {
    AdsWorld w;
    w.Start();
    // The handlers are called directly, before any ShowAd, so the slot is empty and both log the
    // null line, which makes 2.
    w.manager->OnRewardedResponse("GetX3Jams");
    EXPECT_TRUE(w.Log().Contains("Rewarded Response GetX3Jams"));
    EXPECT_TRUE(w.Log().Contains("Delegate is null"));
    w.manager->InterstitialOnAdShowSucceededEvent();
    EXPECT_EQ(w.Log().Count("Delegate is null"), 2u);

    w.manager->ShowAd("GetX3Jams", Ads::REWARDED_VIDEO, w.Counting());
    w.Step(5.1);
    EXPECT_EQ(w.runs, 1);
    // Running the continuation does not empty the slot: the video made 1 run, and these two calls
    // bring it to 3.
    w.manager->OnRewardedResponse("GetX3Jams");
    w.manager->InterstitialOnAdShowSucceededEvent();
    EXPECT_EQ(w.runs, 3);
    // A banner request shows nothing but replaces the slot.
    int other = 0;
    w.manager->ShowAd("Banner", Ads::BANNER, AdCallback("Other", [&other] { ++other; }));
    w.manager->OnRewardedResponse("GetX3Jams");
    EXPECT_EQ(w.runs, 3);
    EXPECT_EQ(other, 1);
}

TEST(AdsManager, WithAdsOffAJoinGoesAheadAndAVideoPaysNothing) {
    AdsWorld w;
    w.Ads().SetEnabled(false);
    w.Start();
    EXPECT_FALSE(w.manager->AdPlatform());
    EXPECT_FALSE(w.Ads().Started());
    w.manager->ShowAd("JoinMap", Ads::INTERSTITIAL, w.Counting("JoinNewMap"));
    // No ad can play, so the join's continuation runs inside ShowAd. The video below leaves the
    // count at 1 even after 6 s.
    EXPECT_EQ(w.runs, 1);
    w.manager->ShowAd("GetX3Jams", Ads::REWARDED_VIDEO, w.Counting());
    w.Step(6.0);
    EXPECT_EQ(w.runs, 1);
    EXPECT_FALSE(w.Shown(panel));
}

// The "shown" event of the ad that closes, with the seconds it was on screen.
const AnalyticsEvent* ShownWithDuration(Analytics& analytics, const std::string& adType) {
    // Later matches overwrite earlier ones, so the newest is returned, or null when there is none.
    // Events without a placement name are passed over.
    const AnalyticsEvent* found = nullptr;
    for (const AnalyticsEvent& e : analytics.Recent())
        if (e.kind == "ad" && e.action == "shown" && e.ad_type == adType && !e.placement.empty())
            found = &e;
    return found;
}

// Each ad's timer runs under its placement's name from the show to the close,
// so the shown event carries the seconds the player saw it.
TEST(AdsManager, ShownEventsCarryTheRealDurationOfEachAd) {
    // Both times lie past the point where the ad can be closed and its continuation has run: 3.5 s
    // against two seconds, 6.0 s against five.
    const struct {
        const char* placement;
        Ads kind;
        const char* adType;
        double seconds; // on screen before the close button is pressed
    } cases[] = {
        {"JoinMap", Ads::INTERSTITIAL, "interstitial", 3.5},
        {"GetX3Jams", Ads::REWARDED_VIDEO, "rewarded_video", 6.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        AdsWorld w;
        w.Start();
        w.manager->ShowAd(c.placement, c.kind, w.Counting());
        EXPECT_TRUE(w.GetAnalytics().TimerRunning(c.placement));
        w.Step(c.seconds);
        ASSERT_TRUE(w.World().Click(closeButton));
        EXPECT_EQ(w.runs, 1);
        const AnalyticsEvent* shown = ShownWithDuration(w.GetAnalytics(), c.adType);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->placement, c.placement);
        EXPECT_NEAR(shown->duration, c.seconds, 0.05);
        EXPECT_FALSE(w.GetAnalytics().TimerRunning(c.placement));
        EXPECT_TRUE(w.manager->adTimer.empty());
    }
}

TEST(AdsManager, PauseAndResumeReachTheAdLayerAndTheAdsTimer) {
    AdsWorld w;
    w.Start();
    Analytics& analytics = w.GetAnalytics();
    w.manager->ShowAd("JoinMap", Ads::INTERSTITIAL, w.Counting());
    w.Step(1.0);
    // The pause goes in through the application, not the manager, so the test covers the whole way
    // to the ad layer and the timer.
    w.World().App().RaisePause(true);
    EXPECT_TRUE(w.Log().Contains("ON PAUSE EVENT IS -> True"));
    EXPECT_TRUE(w.Ads().Paused());
    EXPECT_TRUE(analytics.TimerPaused("JoinMap"));
    w.Step(3.0);
    w.World().App().RaisePause(false);
    EXPECT_TRUE(w.Log().Contains("ON PAUSE EVENT IS -> False"));
    EXPECT_FALSE(w.Ads().Paused());
    EXPECT_TRUE(analytics.TimerRunning("JoinMap"));
    w.Step(1.5);
    ASSERT_TRUE(w.World().Click(closeButton));
    // The paused seconds do not count.
    const AnalyticsEvent* shown = ShownWithDuration(analytics, "interstitial");
    ASSERT_NE(shown, nullptr);
    // 1.0 s before the pause and 1.5 s after it make 2.5 s; with the 3.0 s paused it would be 5.5.
    EXPECT_NEAR(shown->duration, 2.5, 0.05);
}

// Whatever of the scene goes first while an ad plays (the ad manager, the
// panel, or the whole scene), the game's sound comes back.
TEST(AdsManager, TheSoundComesBackWhenTheSceneEndsDuringAnAd) {
    // Three endings times two kinds give six worlds. "scene" is not an object path but the mark
    // for loading another scene instead of destroying an object.
    for (const char* gone : {"GameScene/AdsManager", "GameScene/HouseAds", "scene"}) {
        for (Ads kind : {Ads::REWARDED_VIDEO, Ads::INTERSTITIAL}) {
            SCOPED_TRACE(std::string(gone) + (kind == Ads::INTERSTITIAL ? " interstitial" : " video"));
            AdsWorld w;
            w.World().GetEngine().Scenes().Register("Other", nullptr);
            w.Start();
            AudioListener::SetVolume(1.0f);
            w.manager->ShowAd("Place", kind, w.Counting());
            // Without this, the volume check below would also pass for an ad that had not muted at
            // all.
            ASSERT_EQ(AudioListener::Volume(), 0.0f);
            if (std::string_view(gone) == "scene")
                w.LoadScene("Other");
            else
                w.World().Find(gone)->Destroy();
            w.Frames(2);
            EXPECT_EQ(AudioListener::Volume(), 1.0f);
            // With just the manager gone the panel still stands, so nothing is claimed about the
            // ad in that case.
            if (std::string_view(gone) != "GameScene/AdsManager") {
                EXPECT_FALSE(w.Ads().Showing().has_value()) << "the ad ends with its panel";
            }
        }
    }
}

TEST(AdsManager, StartsTheAdLayerInOrderAndNamesThePlayerToAnalytics) {
    AdsWorld w;
    w.Start();
    // The whole list is compared, so an extra, missing or reordered call fails the test.
    EXPECT_EQ(w.Ads().Calls(),
              (std::vector<std::string>{"Init", "ValidateIntegration", "SetConsent", "SetClientSideCallbacks",
                                        "LoadInterstitial", "LoadRewardedVideo"}));
    EXPECT_TRUE(w.GetAnalytics().Initialized());
    EXPECT_EQ(w.GetAnalytics().CustomUserId(), "anna|ID:42");
    // A failed show is recorded under that id, with the network's name.
    w.Ads().SetStock(AdUnit::Interstitial, false);
    // Called directly rather than through ShowAd, and with the stock emptied after Start(), so the
    // show fails and records its event.
    w.manager->ShowInterstitial("JoinMap");
    // back() on an empty list is undefined, so this has to come first.
    ASSERT_FALSE(w.GetAnalytics().Recent().empty());
    const AnalyticsEvent& last = w.GetAnalytics().Recent().back();
    EXPECT_EQ(last.action, "failed_to_show");
    EXPECT_EQ(last.ad_type, "interstitial");
    EXPECT_EQ(last.network, "HouseAds");
    EXPECT_EQ(last.placement, "JoinMap");
    EXPECT_EQ(last.user_id, "anna|ID:42");
}

} // namespace
} // namespace pixora
