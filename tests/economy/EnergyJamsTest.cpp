/*
 * Drives the jam and fruit display on a headless scene: the regeneration timer, the warnings, the
 * popups, the bonus video, the rewards requests, the fill bar and the diggings panel. A test loads
 * an EconomyWorld, sets counts directly or scripts a server answer, triggers the update and reads
 * the texts and visible objects, often after some frames. Jams come from enabledJams, fruits from
 * the sync record that SetSyncFruits fills. The no-fruits popup opened by the jam state also needs
 * countKnown, so tests that expect it set that flag first.
 */
#include "tests/economy/EconomyWorld.h"

#include "economy/AdsManager.h"
#include "economy/EnergyJams.h"
#include "economy/NoJamsPopupUI.h"
#include "economy/WebTimersManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "protocol/UserDataManager.h"
#include "protocol/records/User.h"
#include "scenes/UiFactory.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixora {
namespace {

// The strings below are built from bar in order of declaration, so it must stay first. The world's
// own paths are constexpr and so are ready before these are initialized.
const std::string bar(EconomyWorld::bar);
const std::string jamsCount = bar + "/Jams/Count";
const std::string jamsWarning = bar + "/Jams/JamsWarning";
const std::string change = bar + "/Jams/Change";
const std::string fruitsWarning = bar + "/Fruits/FruitsWarning";
const std::string noJams = std::string(EconomyWorld::layer) + "/NoJamsPopup";
const std::string fruitsPanel = std::string(EconomyWorld::layer) + "/FruitsPanel";

float Fill(EconomyWorld& w) {
    return w.World().Find(bar + "/Jams/FillTrack/Fill")->GetComponent<Image>()->FillAmount();
}

WebTimersManager& Timer(EconomyWorld& w) {
    return *w.Jams().jamsTimerManager;
}

// The rows fix the limits: 8 jams is full, the timer runs from 0 to 7 jams with 3 fruits or more,
// and 2 fruits or fewer stall it. Full jams raise no jam warning, yet the no-fruits popup still
// comes, as {9, 0} shows. A draw of 0.0 would pass the offer's limit of 0.3, so in those rows it
// is the jam count that keeps the offer away.
TEST(EnergyJams, JamStateTable) {
    struct Case {
        int32_t jams;
        int32_t fruits;
        bool timer;      // the jam timer asked to run
        bool warning;    // jamsWarning
        bool noFruits;   // the no-fruits popup opened
        double draw;     // the bonus offer's random draw
        bool bonusOffer; // the jam bonus popup opened
    };
    const Case cases[] = {
        {8, 5, false, false, false, 0.0, false},  // full: no timer, even with fruits
        {9, 0, false, false, true, 0.0, false},   // above full counts as full
        {7, 3, true, false, false, 0.0, false},   // regenerating
        {7, 2, false, true, true, 0.0, false},    // stalled for lack of fruits
        {1, 24, true, false, false, 0.0, false},  // no offer above 0 jams
        {0, 3, true, false, false, 0.3, true},    // empty: offered at a draw of 0.3 or less
        {0, 3, true, false, false, 0.31, false},  //   and not above it
        {0, 1, false, true, true, 0.1, true},     // empty and stalled
        {-1, 3, false, false, false, 0.0, false}, // a negative count changes neither timer nor offer
    };
    for (const Case& c : cases) {
        // A fresh world per row, because the no-fruits popup does not come twice in a row for one
        // fruit count and an open popup would carry over.
        EconomyWorld w;
        w.Load();
        // One draw per row; a second would get 0.99, which offers nothing.
        w.draws = {c.draw};
        w.SetSyncFruits(c.fruits);
        w.Jams().enabledJams = c.jams;
        // Without a known count the no-fruits popup stays closed, and the rows that expect it
        // would fail.
        w.Jams().countKnown = true;
        w.Jams().EnableJamsByCount();
        w.World().StepFrames(2);
        std::string label = std::to_string(c.jams) + " jams, " + std::to_string(c.fruits) + " fruits";
        EXPECT_EQ(Timer(w).jamTimerState, c.timer) << label;
        EXPECT_EQ(w.Shown(jamsWarning), c.warning) << label;
        EXPECT_EQ(w.Shown(fruitsPanel), c.noFruits) << label;
        EXPECT_EQ(w.Shown(noJams), c.bonusOffer) << label;
        // The label does not clamp: the rows give "9/8" and "-1/8" as well.
        EXPECT_EQ(w.TextAt(jamsCount), std::to_string(c.jams) + "/8") << label;
        EXPECT_TRUE(w.Log().Contains("enabledJams: " + std::to_string(c.jams))) << label;
        if (c.jams >= 8) {
            EXPECT_FLOAT_EQ(Fill(w), 1.0f) << "full jams, full bar";
        }
        if (c.bonusOffer) {
            EXPECT_EQ(w.TextAt(noJams + "/Card/Text"), w.Jams().noJamsPopup->noJamsTextValue);
        }
    }
}

TEST(EnergyJams, SpendingAtZeroAndAddingAtEightDoNothing) {
    EconomyWorld w;
    w.Load();
    std::vector<EnergyJams::ResourceEvent> events;
    w.Jams().resourceEvent = [&events](const EnergyJams::ResourceEvent& e) { events.push_back(e); };
    w.SetSyncFruits(5);

    // Both limits in turn: spending at 0 and adding at 8 must raise no event and show no change
    // label.
    w.Jams().enabledJams = 0;
    w.Jams().DecrementJams(1);
    w.Jams().enabledJams = 8;
    w.Jams().AddJamsAndEnable(1);
    w.World().StepFrames(1);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(w.Shown(change));
    EXPECT_EQ(w.Jams().enabledJams, 8);

    // Leaving full jams the bar goes back to the running period's progress.
    w.Jams().EnableJamsByCount();
    EXPECT_FLOAT_EQ(Fill(w), 1.0f);
    // 10 s into a period of 62.5 s is 10 / 62.5 = 0.16. The bar stood at 1 until now, so the value
    // also shows that DecrementJams redraws it.
    w.Jams().jamTimerFill = 10.0f;
    w.Jams().enabledJams = 3;
    w.Jams().DecrementJams(1);
    EXPECT_FLOAT_EQ(Fill(w), 0.16f);
    EXPECT_EQ(w.Jams().enabledJams, 2);
    EXPECT_EQ(w.TextAt(jamsCount), "2/8");
    EXPECT_TRUE(w.Shown(change));
    EXPECT_EQ(w.TextAt(change + "/Text"), "-1");
    ASSERT_EQ(events.size(), 1u);
    // sink marks spending, and the item id is the currency with the amount appended: "Jams" and 1
    // give "Jams1".
    EXPECT_TRUE(events[0].sink);
    EXPECT_EQ(events[0].currency, "Jams");
    EXPECT_EQ(events[0].amount, 1);
    EXPECT_EQ(events[0].itemType, "currency");
    EXPECT_EQ(events[0].itemId, "Jams1");
    w.World().StepSeconds(5.1);
    EXPECT_FALSE(w.Shown(change));

    // 7 is the highest count at which adding one still works. The gain replaces the label text and
    // raises a second event, with sink false.
    w.Jams().enabledJams = 7;
    w.Jams().AddJamsAndEnable(1);
    EXPECT_EQ(w.TextAt(jamsCount), "8/8");
    EXPECT_EQ(w.TextAt(change + "/Text"), "+1");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].sink);
}

// JamsBonusState is called directly with no draws queued, so this tests the count limit without
// the random draw.
TEST(JamBonusPopup, OfferedFromZeroToFiveJamsOnly) {
    struct Case {
        int32_t jams;
        bool shown;
        bool noJamsText;
    };
    const Case cases[] = {
        {0, true, true}, {3, true, false}, {5, true, false}, {6, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        EconomyWorld w;
        w.Load();
        w.Jams().enabledJams = c.jams;
        w.Jams().JamsBonusState(true);
        EXPECT_EQ(w.Shown(noJams), c.shown) << c.jams;
        if (c.shown) {
            NoJamsPopupUI& popup = *w.Jams().noJamsPopup;
            // At 0 jams the card uses one text, at 3 and 5 the other.
            EXPECT_EQ(w.TextAt(noJams + "/Card/Text"),
                      c.noJamsText ? popup.noJamsTextValue : popup.hasJamsButNeedMore)
                << c.jams;
        }
    }
}

TEST(JamBonusPopup, LaterSkipsTheNextFiveRequests) {
    EconomyWorld w;
    w.Load();
    w.Jams().enabledJams = 0;
    w.Jams().JamsBonusState(true);
    ASSERT_TRUE(w.Shown(noJams));
    ASSERT_TRUE(w.World().Click(noJams + "/Card/LaterButton"));
    EXPECT_FALSE(w.Shown(noJams));

    // Shows and hides alike are swallowed.
    for (bool state : {true, false, true, true, true}) {
        // A false uses up one of the five skips just as a true does.
        w.Jams().JamsBonusState(state);
        EXPECT_FALSE(w.Shown(noJams));
    }
    // The sixth request is the first to get through.
    w.Jams().JamsBonusState(true);
    EXPECT_TRUE(w.Shown(noJams));

    NoJamsPopupUI& popup = *w.Jams().noJamsPopup;
    // Arms the skips again and then clears them, so the very next request must show the popup
    // instead of being swallowed.
    popup.ShowPanelLater(true);
    popup.ShowPanelLater(false);
    w.Jams().JamsBonusState(true);
    EXPECT_TRUE(w.Shown(noJams)) << "ShowPanelLater(false) forgets the skips";
}

// The arguments are the wanted state, checkForValid and checkForMinimum. The number in the log
// tells the mode: 0 for checkForMinimum, 1 for checkForValid, 2 for neither.
TEST(NoFruitsPopup, Modes) {
    EconomyWorld w;
    w.Load();
    EnergyJams& jams = w.Jams();
    jams.countKnown = true;

    // checkForMinimum: only with 2 fruits or fewer.
    w.SetSyncFruits(3);
    jams.ShowNoFruitsPopup(true, false, true);
    EXPECT_FALSE(w.Shown(fruitsPanel));
    w.SetSyncFruits(2);
    jams.ShowNoFruitsPopup(true, false, true);
    EXPECT_TRUE(w.Shown(fruitsPanel));
    EXPECT_TRUE(w.Log().Contains("Show noFruitsPopup 0 >> fruits: 2"));

    // Neither flag: whatever the count (the fruits panel's own open and close).
    w.SetSyncFruits(20);
    ASSERT_TRUE(w.World().Click(fruitsPanel + "/Card/CloseButton"));
    EXPECT_FALSE(w.Shown(fruitsPanel));
    // 20 fruits is far above the limit of 2, so the panel opens here because a click on the bar
    // uses the mode without checks.
    ASSERT_TRUE(w.World().Click(bar + "/Fruits"));
    EXPECT_TRUE(w.Shown(fruitsPanel));
    EXPECT_TRUE(w.Log().Contains("Show noFruitsPopup 2"));
    jams.FruitsPanelStatsShow(false);

    // checkForValid: nothing above 2 fruits; else shows once, then skips four.
    jams.ShowNoFruitsPopup(true, true, false);
    EXPECT_FALSE(w.Shown(fruitsPanel));
    // A refused request leaves this empty, so it does not use up a skip.
    EXPECT_TRUE(jams.fruitsAfterTimeShow.empty());
    w.SetSyncFruits(1);
    jams.ShowNoFruitsPopup(true, true, false);
    EXPECT_TRUE(w.Shown(fruitsPanel));
    // These calls ask to hide; a skipped one shows itself by the panel staying open. The fifth
    // hide, after the loop, gets through.
    for (int i = 0; i < 4; ++i) {
        jams.ShowNoFruitsPopup(false, true, false);
        EXPECT_TRUE(w.Shown(fruitsPanel)) << "skip " << i;
    }
    jams.ShowNoFruitsPopup(false, true, false);
    EXPECT_FALSE(w.Shown(fruitsPanel));
    EXPECT_TRUE(w.Log().Contains("Show noFruitsPopup 1"));
}

// Opened by the jam state, the popup comes once per fruit count, never
// before the count is known, and never over a form, the tutorial or a field
// being typed in; it comes when they are gone.
TEST(NoFruitsPopup, OncePerCountAndNeverOverAForm) {
    EconomyWorld w;
    w.Load();
    EnergyJams& jams = w.Jams();
    GameObject* form = GameObject::Create("Form", &w.World().Root());
    // Starts inactive, since a listed blocker holds the popup back while it is active.
    form->SetActive(false);
    jams.noFruitsPopupBlockers.emplace_back(form);
    // Sets the count, runs the evaluation and reports whether the panel is open. After an opening,
    // close() must come before the next call, or the old panel would read as a new one.
    auto reevaluate = [&](int32_t fruits) {
        w.SetSyncFruits(fruits);
        jams.EnableJamsByCount();
        return w.Shown(fruitsPanel);
    };
    auto close = [&] { jams.FruitsPanelStatsShow(false); };
    // Full jams keep the timer and the bonus offer out of this test, so the fruits decide.
    jams.enabledJams = 8;
    EXPECT_FALSE(reevaluate(2)) << "no count yet";
    jams.countKnown = true;
    EXPECT_TRUE(reevaluate(2));
    close();
    EXPECT_FALSE(reevaluate(2)) << "the same count: not again (a mine, a sign-in, a focus change)";
    EXPECT_TRUE(reevaluate(1)) << "a new count";
    close();
    form->SetActive(true);
    // A blocked opening does not mark the count as shown: 0 is refused here and accepted below,
    // once the form is inactive.
    EXPECT_FALSE(reevaluate(0)) << "over a form";
    form->SetActive(false);
    EXPECT_TRUE(reevaluate(0)) << "once it closed";
    close();

    auto* field = UiFactory::Field(w.World().Root(), "Field", "Password", {0, 0, 200, 40},
                                   InputField::ContentType::Password);
    w.World().GetEngine().Events().SetFocus(field);
    // 2 was shown before, but 0 came in between, so it is a new count again and the focused field
    // is what holds the popup back.
    EXPECT_FALSE(reevaluate(2)) << "while a field has the keyboard";
    w.World().GetEngine().Events().SetFocus(nullptr);
    EXPECT_TRUE(reevaluate(2));
}

TEST(EnergyJams, SyncAnswersDriveFruitTextsWarningsAndTimer) {
    EconomyWorld w;
    w.Load();
    EnergyJams& jams = w.Jams();
    jams.enabledJams = 7;
    jams.countKnown = true;
    UserRewards rewards{7, 0, 0, 3};
    // The warnings test the sync record while the texts take the passed pointer, so both are given
    // the same values.
    w.Web().currSyncData.user_rewards = rewards;
    jams.UpdateFruitsTexts(&rewards);
    w.World().StepFrames(2);
    EXPECT_TRUE(Timer(w).jamTimerState);
    EXPECT_FALSE(w.Shown(jamsWarning));
    EXPECT_FALSE(w.Shown(fruitsWarning));
    EXPECT_EQ(w.TextAt(bar + "/Fruits/Count"), "3/24");
    EXPECT_EQ(w.TextAt(fruitsPanel + "/Card/Count"), "3/24");

    // The first sync that reports 2 fruits stops the timer and warns.
    rewards.fruit = 2;
    w.Web().currSyncData.user_rewards = rewards;
    jams.UpdateFruitsTexts(&rewards);
    // Read without stepping a frame: the stop takes effect within UpdateFruitsTexts, whereas the
    // start above was given two frames.
    EXPECT_FALSE(Timer(w).jamTimerState);
    EXPECT_TRUE(w.Shown(jamsWarning));
    EXPECT_TRUE(w.Shown(fruitsWarning));
    EXPECT_EQ(w.TextAt(bar + "/Fruits/Count"), "2/24");

    // Without a record the texts show the last rewards answer's count.
    jams.userRewards.fruit = 11;
    jams.UpdateFruitsTexts(nullptr);
    EXPECT_EQ(w.TextAt(bar + "/Fruits/Count"), "11/24");
}

TEST(EnergyJams, RewardsAnswerReplacesTheCountsAndAFailureKeepsThem) {
    EconomyWorld w;
    // The answers are given in turn: the first request succeeds, the second gets the 500.
    w.Server().Script("/rewards",
                      {ScriptedServer::Json(200, R"({"jam":5,"coin_aur":1,"coin_lucky":2,"fruit":4})"),
                       ScriptedServer::Json(500, R"({"detail":"Rewards are resting"})")});
    w.Load();
    EnergyJams& jams = w.Jams();
    jams.GetUserRewardsServer();
    w.World().StepFrames(2);
    auto requests = w.Server().Requests();
    // The server may have received other requests as well, so the list is cut down to this target
    // before counting.
    std::erase_if(requests, [](const ScriptedServer::Received& r) { return r.target != "/rewards"; });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, R"({"user_id":42})");
    EXPECT_EQ(jams.enabledJams, 5);
    EXPECT_EQ(w.TextAt(jamsCount), "5/8");
    EXPECT_EQ(w.TextAt(bar + "/Fruits/Count"), "4/24");
    // The answer must reach the sync record too, because the warnings and the timer depend on the
    // fruit count held there.
    ASSERT_TRUE(w.Web().currSyncData.user_rewards);
    EXPECT_EQ(*w.Web().currSyncData.user_rewards, (UserRewards{5, 1, 2, 4}));
    w.World().StepFrames(2);
    // 5 jams is below 8 and 4 fruits is above 2, so the timer runs.
    EXPECT_TRUE(Timer(w).jamTimerState);
    EXPECT_TRUE(w.Log().Contains("User Data From Server: {"));

    jams.GetUserRewardsServer();
    w.World().StepFrames(3);
    UiUtils* ui = UiUtils::Instance();
    EXPECT_TRUE(ui->notificationObject->ActiveInHierarchy());
    // The notification is the answer's detail with "!" added.
    EXPECT_EQ(ui->notificationText->text, "Rewards are resting!");
    EXPECT_EQ(jams.enabledJams, 5);
    EXPECT_EQ(w.TextAt(jamsCount), "5/8");
    w.World().StepSeconds(4.1);
    EXPECT_FALSE(ui->notificationObject->ActiveInHierarchy());
}

TEST(EnergyJams, FocusGainFetchesTheCountsOnlyWhenSignedIn) {
    EconomyWorld w;
    w.Server().Script("/rewards",
                      {ScriptedServer::Json(200, R"({"jam":6,"coin_aur":0,"coin_lucky":0,"fruit":4})")});
    w.Load();
    // The manager exists but nobody is signed in yet, so the first focus gain must send nothing.
    auto* user = GameObject::Create("UserDataManager", &w.World().Root())->AddComponent<UserDataManager>();
    w.World().SetFocus(false);
    w.World().SetFocus(true);
    w.World().StepFrames(2);
    EXPECT_EQ(w.Server().Count("/rewards"), 0u);

    user->signedIn = true;
    // Focus has to be lost first for the next call to be a gain.
    w.World().SetFocus(false);
    w.World().SetFocus(true);
    w.World().StepFrames(2);
    EXPECT_EQ(w.Server().Count("/rewards"), 1u);
    EXPECT_EQ(w.TextAt(jamsCount), "6/8");
}

TEST(EnergyJams, BonusVideoClaimsTheJamsOnlyWhenRewarded) {
    EconomyWorld w;
    w.Server().Script("/jam_bonus",
                      {ScriptedServer::Json(200, R"({"jam":3,"coin_aur":0,"coin_lucky":0,"fruit":4})")});
    w.Load();
    EnergyJams& jams = w.Jams();
    jams.enabledJams = 0;

    // Ads not started yet: no video is available, the popup closes, nothing is claimed.
    jams.JamsBonusState(true);
    ASSERT_TRUE(w.World().Click(noJams + "/Card/WatchVideoButton"));
    EXPECT_FALSE(w.Shown(noJams));
    EXPECT_FALSE(w.Shown("GameScene/HouseAds/AdPanel"));
    w.World().StepSeconds(6);
    EXPECT_EQ(w.Server().Count("/jam_bonus"), 0u);

    User player;
    player.username = "anna";
    player.id = EconomyWorld::playerId;
    // Starts the ads, so a video is available from here on; without it the next click would end as
    // the first one did.
    AdsManager::Instance()->InitiateAdsAndAnalytics(player);
    jams.JamsBonusState(true);
    ASSERT_TRUE(w.World().Click(noJams + "/Card/WatchVideoButton"));
    EXPECT_TRUE(w.Shown("GameScene/HouseAds/AdPanel"));
    // 4.9 s falls short of the five-second video and 0.2 s more makes 5.1 s, so the claim goes out
    // when the reward is due, not when the video opens.
    w.World().StepSeconds(4.9);
    EXPECT_EQ(w.Server().Count("/jam_bonus"), 0u);
    w.World().StepSeconds(0.2);
    EXPECT_EQ(w.Server().Count("/jam_bonus"), 1u);
    // While a claim is on its way the offer stays away and no second claim goes out.
    jams.GetUser3XJamsRequest();
    EXPECT_TRUE(jams.bonusInFlight);
    // 0 jams would otherwise allow the offer, so the claim on its way is what keeps it closed.
    jams.enabledJams = 0;
    jams.JamsBonusState(true);
    EXPECT_FALSE(w.Shown(noJams));
    jams.GetUser3XJamsRequest();
    w.World().StepFrames(2);
    EXPECT_FALSE(jams.bonusInFlight);
    // One claim from the video and one from the first direct call make 2; the second direct call,
    // made while bonusInFlight was set, sent nothing.
    EXPECT_EQ(w.Server().Count("/jam_bonus"), 2u);
    EXPECT_EQ(jams.enabledJams, 3);
    EXPECT_EQ(w.TextAt(jamsCount), "3/8");
    EXPECT_TRUE(w.Log().Contains("User Data From Server > Jams Bonus Get x3: {"));
    UiUtils* ui = UiUtils::Instance();
    w.World().StepSeconds(1.1);
    EXPECT_EQ(ui->notificationText->text, "You get 3 Jams!");
    EXPECT_TRUE(ui->notificationObject->ActiveInHierarchy());
}

TEST(EnergyJams, FillBar) {
    EconomyWorld w;
    w.Load();
    EnergyJams& jams = w.Jams();
    // The fill is the time within a 62.5 s period, divided by 62.5 and cut down to hundredths: 70
    // leaves 7.5, giving 0.12; 62.5 wraps to 0; 0.5 gives 0.008, cut to 0.
    const std::pair<float, float> cases[] = {{0, 0}, {10, 0.16f}, {62.5f, 0}, {70, 0.12f}, {0.5f, 0}};
    for (const auto& [time, fill] : cases) {
        jams.JamFillSet(time);
        EXPECT_FLOAT_EQ(Fill(w), fill) << time;
    }

    // While the timer runs the bar follows the running time and starts over
    // at the end of a period.
    Timer(w).jamTimerState = true;
    // A short period, so that its end comes within the test.
    Timer(w).maxJamTimer = 2.0f;
    jams.jamTimerFill = 0;
    w.World().StepSeconds(1.0);
    EXPECT_NEAR(jams.jamTimerFill, 1.0f, 0.05f);
    // 1 s gives 1 / 62.5 = 0.016, cut to 0.01. The bar keeps its 62.5 s scale and does not follow
    // maxJamTimer, which would give 0.5.
    EXPECT_FLOAT_EQ(Fill(w), 0.01f);
    w.World().StepSeconds(1.1);
    // 2.1 s into a 2 s period leaves about 0.1 s.
    EXPECT_LT(jams.jamTimerFill, 0.2f);
    Timer(w).jamTimerState = false;
    // With the timer off the time must stand still exactly, hence the comparison without a
    // tolerance.
    float frozen = jams.jamTimerFill;
    w.World().StepSeconds(1.0);
    EXPECT_EQ(jams.jamTimerFill, frozen);
}

TEST(UserStatistics, DiggingsPanelRefreshesWhileOpen) {
    EconomyWorld w;
    w.Load();
    WebSystem& web = w.Web();
    web.loadedMap.mapX_size = 2;
    web.loadedMap.mapY_size = 5;
    web.mapPixelsCount = 10;
    // Cells count once, by their latest record.
    auto record = [](int32_t y, int32_t user) {
        // x stays at its default, so y alone tells the cells apart.
        MinePixelData r;
        r.y = y;
        r.user_id = user;
        return r;
    };
    const int32_t me = EconomyWorld::playerId;
    // Cell 2 appears twice and its later record is the player's, so the player holds cells 0 and
    // 2. Three different cells are mined, which leaves 10 - 3 = 7.
    web.minedPixels = {record(0, me), record(1, 7), record(2, 7), record(2, me)};
    web.UpdateMinedPixelsUI();
    const std::string panel = std::string(EconomyWorld::layer) + "/DiggingsPanel";

    ASSERT_TRUE(w.World().Click(bar + "/DiggingsButton"));
    EXPECT_TRUE(w.Shown(panel));
    EXPECT_EQ(w.TextAt(panel + "/Card/MapDiggings"), "Your Diggings: 2");
    EXPECT_EQ(w.TextAt(panel + "/Card/DiggingsLeft"), "Diggings Left: 7");

    // A fourth cell, also the player's, makes 3 diggings and leaves 10 - 4 = 6, but the open panel
    // shows that at its next refresh: not after 4.5 s, but by 5.1 s.
    web.minedPixels.push_back(record(3, me));
    web.UpdateMinedPixelsUI();
    w.World().StepSeconds(4.5);
    EXPECT_EQ(w.TextAt(panel + "/Card/MapDiggings"), "Your Diggings: 2") << "not before the refresh rate";
    w.World().StepSeconds(0.6);
    EXPECT_EQ(w.TextAt(panel + "/Card/MapDiggings"), "Your Diggings: 3");
    EXPECT_EQ(w.TextAt(panel + "/Card/DiggingsLeft"), "Diggings Left: 6");

    ASSERT_TRUE(w.World().Click(panel + "/Card/CloseButton"));
    EXPECT_FALSE(w.Shown(panel));
    // Emptying the list would change the text if the closed panel still refreshed. 6 s is longer
    // than one refresh takes, so the old 3 shows that it does not.
    web.minedPixels.clear();
    web.UpdateMinedPixelsUI();
    w.World().StepSeconds(6);
    EXPECT_EQ(w.TextAt(panel + "/Card/MapDiggings"), "Your Diggings: 3");
}

} // namespace
} // namespace pixora
