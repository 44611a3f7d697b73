/*
 * Drives the ad manager in a headless game scene and watches the ad panel, the sound volume, the
 * log and the analytics events. Start() names the player and starts the ad layer; ShowAd() then
 * stores a continuation in tempFunction and shows an ad if it can. The tests move time with Step()
 * and press the close button themselves, and `runs` tells how often the continuation was called.
 * Each test builds its own world, because the stored continuation outlives the ad it came with.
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
    AdsWorld() {
        // The builder runs when the scene is loaded, so it has to be registered first, and
        // `manager` is null until then.
        World().GetEngine().Scenes().Register(
            "GameScene", [this](Scene& scene) { manager = AdsBuilder::Build(scene.Root(), Services()); });
        LoadScene("GameScene");
        Frames(1);
    }
    // Kept out of the constructor so that a test can set the stock or switch the ads off before
    // the ad layer starts.
    void Start() {
        User anna;
        anna.username = "anna";
        anna.id = 42;
        manager->InitiateAdsAndAnalytics(anna);
    }
    // A continuation that counts its runs.
    AdCallback Counting(std::string name = "Continue") {
        // The callback writes to this world's counter, so it must not be called after the world is
        // gone.
        return AdCallback(std::move(name), [this] { ++runs; });
    }

    AdsManager* manager = nullptr;
    int runs = 0;
};

// The two full-screen kinds differ when nothing is in stock: a missing interstitial runs the
// continuation at once, so the player's action goes ahead, while a missing video runs nothing
// because no reward was earned.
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
        // The slot is filled for every kind in the table, even where no panel opens.
        ASSERT_TRUE(w.manager->tempFunction.has_value());
        EXPECT_EQ(w.manager->tempFunction->name, "Continue");
        EXPECT_EQ(w.Shown(panel), c.panelShown);
        EXPECT_EQ(w.runs, c.runsAtOnce);
        // 5.1 s is past both the two-second close lock of an interstitial and the five seconds of
        // a video.
        w.Step(5.1);
        if (w.Shown(panel)) {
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
    // Presses at 0 s and 1.0 s are judged by their effect alone: the panel stays and nothing runs.
    // The later press comes at 1.0 + 1.1 = 2.1 s, just past the lock.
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
    // About 2.9 of the 5 seconds remain, and the countdown shows them rounded up to 3.
    EXPECT_EQ(w.TextAt(std::string(panel) + "/Countdown"), "Reward in 3 s");
    ASSERT_TRUE(w.World().Click(closeButton));
    // Runs well past the moment the reward was due, to show that closing ended the countdown.
    w.Step(5.0);
    EXPECT_EQ(w.runs, 0);
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    // Shown twice: with the "placement" timer's duration, then without.
    int shown = 0;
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
    ASSERT_TRUE(w.World().Click(std::string(panel) + "/Banner/LearnMoreButton"));
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    EXPECT_EQ(w.GetAnalytics().Recent().back().action, "clicked");
    EXPECT_EQ(w.TextAt(std::string(panel) + "/Banner/Message"),
              "Thanks for your interest! More at pixora.example.");
    // The click has already restored the volume, so it is muted by hand; otherwise the check after
    // closing would pass even if closing restored nothing.
    AudioListener::SetVolume(0.0f);
    w.Step(2.1);
    ASSERT_TRUE(w.World().Click(closeButton));
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
}

TEST(AdsManager, StoredContinuationRunsAgainUntilReplacedAndANoneSaysSo) {
    AdsWorld w;
    w.Start();
    // No ad has been requested yet, so the slot is empty: both handlers log that and call nothing,
    // which gives the count of 2 below.
    w.manager->OnRewardedResponse("GetX3Jams");
    EXPECT_TRUE(w.Log().Contains("Rewarded Response GetX3Jams"));
    EXPECT_TRUE(w.Log().Contains("Delegate is null"));
    w.manager->InterstitialOnAdShowSucceededEvent();
    EXPECT_EQ(w.Log().Count("Delegate is null"), 2u);

    w.manager->ShowAd("GetX3Jams", Ads::REWARDED_VIDEO, w.Counting());
    // The video pays when its time is up, without a press on close. The two direct calls that
    // follow reuse the same slot, which makes 1 + 2 = 3 runs.
    w.Step(5.1);
    EXPECT_EQ(w.runs, 1);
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
    // Has to come before Start(), which would otherwise start the ad layer.
    w.Ads().SetEnabled(false);
    w.Start();
    EXPECT_FALSE(w.manager->AdPlatform());
    EXPECT_FALSE(w.Ads().Started());
    w.manager->ShowAd("JoinMap", Ads::INTERSTITIAL, w.Counting("JoinNewMap"));
    EXPECT_EQ(w.runs, 1);
    w.manager->ShowAd("GetX3Jams", Ads::REWARDED_VIDEO, w.Counting());
    // Longer than a video's five seconds, so a reward paid late would show; the count stays at the
    // one run from the join.
    w.Step(6.0);
    EXPECT_EQ(w.runs, 1);
    EXPECT_FALSE(w.Shown(panel));
}

TEST(AdsManager, PauseAndResumeReachTheAdLayerAndThePlacementTimer) {
    AdsWorld w;
    w.Start();
    Analytics& analytics = w.GetAnalytics();
    // No ad is shown here, so the timer is started by hand to give the pause something to stop.
    analytics.StartTimer("placement");
    w.World().App().RaisePause(true);
    EXPECT_TRUE(w.Log().Contains("ON PAUSE EVENT IS -> True"));
    EXPECT_TRUE(w.Ads().Paused());
    EXPECT_TRUE(analytics.TimerPaused("placement"));
    // Five seconds pass in all, 3 paused and 2 running; the timer must report the 2, give or take
    // a frame's rounding.
    w.Step(3.0);
    w.World().App().RaisePause(false);
    EXPECT_TRUE(w.Log().Contains("ON PAUSE EVENT IS -> False"));
    EXPECT_FALSE(w.Ads().Paused());
    EXPECT_TRUE(analytics.TimerRunning("placement"));
    w.Step(2.0);
    // The paused seconds do not count.
    EXPECT_NEAR(analytics.StopTimer("placement"), 2.0, 0.05);
}

TEST(AdsManager, StartsTheAdLayerInOrderAndNamesThePlayerToAnalytics) {
    AdsWorld w;
    w.Start();
    // The whole list is compared, so an extra, missing or reordered call fails, for instance
    // loading an ad before Init.
    EXPECT_EQ(w.Ads().Calls(),
              (std::vector<std::string>{"Init", "ValidateIntegration", "SetConsent", "SetClientSideCallbacks",
                                        "LoadInterstitial", "LoadRewardedVideo"}));
    EXPECT_TRUE(w.GetAnalytics().Initialized());
    EXPECT_EQ(w.GetAnalytics().CustomUserId(), "anna|ID:42");
    // A failed show is recorded under that id, with the network's name.
    w.Ads().SetStock(AdUnit::Interstitial, false);
    w.manager->ShowInterstitial("JoinMap");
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
