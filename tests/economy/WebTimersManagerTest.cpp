#include "tests/economy/EconomyWorld.h"

#include "economy/EnergyJams.h"
#include "economy/JamTimerText.h"
#include "economy/WebTimersManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "protocol/UserDataManager.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pixora {
namespace {

const std::string barTimer = std::string(EconomyWorld::bar) + "/Jams/JamTimer";
const std::string panelTimer = std::string(EconomyWorld::layer) + "/FruitsPanel/Card/NextJam";
const std::string change = std::string(EconomyWorld::bar) + "/Jams/Change";

ScriptedServer::Answer TimerAnswer(const std::string& timer) {
    return ScriptedServer::Json(200, R"({"timer":")" + timer + R"("})");
}

std::string Notice() {
    UiUtils* ui = UiUtils::Instance();
    return ui->notificationObject->ActiveInHierarchy() ? ui->notificationText->text : std::string();
}

TEST(JamTimerText, ReadsThreeNumbersAndNothingElse) {
    struct Case {
        const char* text;
        bool good;
        float left, elapsed, cycle;
    };
    const Case cases[] = {
        {"100|20|120", true, 100, 20, 120},
        {"69.5|50.5|120", true, 69.5f, 50.5f, 120},
        {"0|120|120", true, 0, 120, 120},
        {"45|75", false},   // short
        {"1|2|3|4", false}, // long
        {"1||3", false},    // a blank part
        {"a|b|c", false},   // not numbers
        {"10|2|3s", false}, // text after a number
        {" 1|2|3", false},  // a blank before it
        {"1e3|2|3", false}, // not a plain decimal
        {"nan|2|3", false}, // not finite
        {"120", false},     // one number alone
        {"", false},
    };
    for (const Case& c : cases) {
        std::optional<JamTimerText> read = JamTimerText::Read(c.text);
        ASSERT_EQ(read.has_value(), c.good) << c.text;
        if (read) {
            EXPECT_FLOAT_EQ(read->left, c.left) << c.text;
            EXPECT_FLOAT_EQ(read->elapsed, c.elapsed) << c.text;
            EXPECT_FLOAT_EQ(read->cycle, c.cycle) << c.text;
        }
    }
    const std::pair<float, const char*> shown[] = {{61.5f, "01:01"},  {9.2f, "00:09"}, {6000, "100:00"},
                                                   {59.99f, "00:59"}, {0, "00:00"},    {-0.4f, "00:00"}};
    for (const auto& [seconds, text] : shown)
        EXPECT_EQ(JamTimerText::Countdown(seconds), text) << seconds;
}

// Fetches apply in order: the countdown takes each answer's time left, the
// fill bar its elapsed time, and the period comes from the first answer only.
// A text that is not three numbers is a failed fetch that changes nothing.
TEST(WebTimersManager, AnswersSetTheCountdownAndBadTextsChangeNothing) {
    EconomyWorld w;
    w.Server().Script("/jam_timer",
                      {TimerAnswer("100|20|120"), TimerAnswer("50.5|70|90"), TimerAnswer("45|75"),
                       TimerAnswer("abc"), ScriptedServer::Json(500, R"({"detail":"Timer asleep"})")});
    w.Load();
    WebTimersManager& timer = *w.Jams().jamsTimerManager;
    EXPECT_EQ(w.TextAt(barTimer), "00:00") << "before the first fetch";
    EXPECT_TRUE(w.Shown(barTimer));

    timer.SetTimerState(true);
    w.World().StepFrames(2);
    EXPECT_TRUE(timer.jamTimerState);
    EXPECT_EQ(timer.maxJamTimer, 120.0f);
    EXPECT_NEAR(w.Jams().jamTimerFill, 20.0f, 0.05f);
    EXPECT_EQ(w.TextAt(barTimer), "01:39");
    EXPECT_EQ(w.TextAt(panelTimer), "01:39");
    EXPECT_TRUE(w.Log().Contains("Jam Timer: 100"));
    w.World().StepSeconds(30);
    EXPECT_EQ(w.TextAt(barTimer), "01:09") << "counted down on the device";

    timer.GetJamTimer();
    for (int frame = 0; frame < 10 && timer.jamTimerData != "50.5|70|90"; ++frame)
        w.World().StepFrames(1);
    EXPECT_EQ(timer.jamTimerData, "50.5|70|90");
    EXPECT_EQ(timer.currJamTimer, 50.5f)
        << "the frame of the answer takes nothing off the server's time left";
    EXPECT_EQ(timer.maxJamTimer, 120.0f) << "the period of the first answer stays";
    EXPECT_EQ(w.TextAt(barTimer), "00:50");

    for (const char* bad : {"45|75", "abc"}) {
        SCOPED_TRACE(bad);
        float left = timer.currJamTimer;
        float fill = w.Jams().jamTimerFill;
        w.Log().Clear();
        timer.GetJamTimer();
        w.World().StepFrames(1);
        EXPECT_EQ(w.Log().Count("Jam Timer: "), 1u);
        EXPECT_TRUE(w.Log().Contains(std::string("the timer text \"") + bad + "\" is not three numbers"));
        EXPECT_EQ(timer.jamTimerData, "50.5|70|90");
        EXPECT_NEAR(timer.currJamTimer, left, 0.05f) << "only the frame's count went off";
        EXPECT_NEAR(w.Jams().jamTimerFill, fill, 0.05f);
        EXPECT_EQ(timer.maxJamTimer, 120.0f);
    }
    // A text without "|" is the server's fault and shows as such.
    ASSERT_TRUE(UiUtils::Instance()->errorMess);
    EXPECT_EQ(*UiUtils::Instance()->errorMess, "Uri: jam_timer | [jamTimerData] is 0/null !");

    float left = timer.currJamTimer;
    timer.GetJamTimer();
    w.World().StepFrames(2);
    EXPECT_EQ(Notice(), "Timer asleep!");
    EXPECT_TRUE(w.Log().Contains("Error: {\"detail\":\"Timer asleep\"} > "));
    EXPECT_TRUE(timer.jamTimerState);
    EXPECT_NEAR(timer.currJamTimer, left, 0.1f);
}

// At zero the counts are fetched, "You get a jam!" is announced once and the
// next period runs; a stop hides the texts and ends the jam-sync routine.
TEST(WebTimersManager, DueTimerAnnouncesOnceAndAStopEndsIt) {
    EconomyWorld w;
    w.Server().Script("/jam_timer",
                      {TimerAnswer("1.5|118.5|120"), TimerAnswer("1.5|118.5|120"), TimerAnswer("119|1|120")});
    w.Server().Script("/rewards",
                      {ScriptedServer::Json(200, R"({"jam":7,"coin_aur":0,"coin_lucky":0,"fruit":5})"),
                       ScriptedServer::Json(200, R"({"jam":8,"coin_aur":0,"coin_lucky":0,"fruit":4})")});
    w.Load();
    w.SetSyncFruits(5);
    w.Jams().enabledJams = 6;
    WebTimersManager& timer = *w.Jams().jamsTimerManager;
    timer.SetTimerState(true);
    w.World().StepFrames(2);
    timer.SetTimerState(true); // a second fetch starts no second routine
    w.World().StepSeconds(1.6);
    EXPECT_EQ(w.TextAt(barTimer), "00:00");
    EXPECT_EQ(w.Server().Count("/rewards"), 0u) << "half a second past zero for the answer's way";
    w.World().StepSeconds(0.5);
    EXPECT_EQ(Notice(), "You get a jam!");
    EXPECT_EQ(w.Log().Count("NewJamSync() >>>> currJamTimer <= 0.01f"), 1u);
    EXPECT_EQ(w.Server().Count("/rewards"), 1u);
    EXPECT_EQ(w.TextAt(change + "/Text"), "+1");
    EXPECT_EQ(w.TextAt(std::string(EconomyWorld::bar) + "/Jams/Count"), "7/8") << "the count the server gave";
    EXPECT_GT(timer.currJamTimer, 118.0f) << "the next period runs (fetched again with the new count)";

    // The next jam brings the stock to 8: the timer stops and its texts hide.
    timer.currJamTimer = 0.0f;
    w.World().StepSeconds(5.1);
    EXPECT_EQ(w.Server().Count("/rewards"), 2u);
    EXPECT_EQ(w.Jams().enabledJams, 8);
    EXPECT_FALSE(timer.jamTimerState);
    EXPECT_FALSE(w.Shown(barTimer));
    EXPECT_FALSE(w.Shown(panelTimer));
    // The announcement and the "+1" run their own time and go away.
    w.World().StepSeconds(5.1);
    EXPECT_EQ(Notice(), "");
    EXPECT_FALSE(w.Shown(change));
    timer.currJamTimer = 0.0f;
    w.World().StepSeconds(6);
    EXPECT_EQ(w.Log().Count("NewJamSync() >>>> currJamTimer <= 0.01f"), 2u) << "no routine after the stop";
}

// Each fetch resets the countdown; one that shows the next period already
// running (its jam came before the countdown reached zero) is due all the same.
TEST(WebTimersManager, APeriodThatTurnedOverBetweenFetchesIsDue) {
    EconomyWorld w;
    w.Server().Script("/jam_timer", {TimerAnswer("2.5|117.5|120"), TimerAnswer("118|2|120")});
    w.Load();
    w.SetSyncFruits(5);
    w.Jams().enabledJams = 6;
    WebTimersManager& timer = *w.Jams().jamsTimerManager;
    timer.SetTimerState(true);
    w.World().StepFrames(2);
    timer.GetJamTimer();
    w.World().StepFrames(3);
    EXPECT_EQ(w.Log().Count("NewJamSync() >>>> currJamTimer <= 0.01f"), 1u);
    EXPECT_EQ(w.Server().Count("/rewards"), 1u);
    EXPECT_NEAR(timer.currJamTimer, 118.0f, 0.1f) << "the server's next period, not a whole new one";
    w.World().StepSeconds(6);
    EXPECT_EQ(w.Log().Count("NewJamSync() >>>> currJamTimer <= 0.01f"), 1u) << "announced once";
}

// A new account at 8 jams: the sync before the first rewards answer knows no
// count and starts nothing, and a timer answer on its way when the stock
// became full does not start the countdown again.
TEST(WebTimersManager, NoCountdownBeforeTheCountOrAfterAStop) {
    EconomyWorld w;
    w.Load();
    EnergyJams& jams = w.Jams();
    WebTimersManager& timer = *jams.jamsTimerManager;
    UserRewards sync{0, 0, 0, 6};
    w.Web().currSyncData.user_rewards = sync;
    jams.UpdateFruitsTexts(&sync);
    w.World().StepFrames(2);
    EXPECT_EQ(w.Server().Count("/jam_timer"), 0u) << "the 0 before the rewards answer is no count";
    EXPECT_FALSE(timer.jamTimerState);

    jams.countKnown = true;
    jams.enabledJams = 7;
    jams.EnableJamsByCount(); // the fetch goes out...
    jams.enabledJams = 8;
    jams.EnableJamsByCount(); // ...and the stock is full before it is answered
    w.World().StepFrames(2);
    EXPECT_EQ(w.Server().Count("/jam_timer"), 1u);
    EXPECT_FALSE(timer.jamTimerState);
    EXPECT_FALSE(w.Shown(barTimer));
    EXPECT_TRUE(w.Log().Contains("Jam Timer: an answer after a stop, not applied"));
    w.World().StepSeconds(180);
    EXPECT_FALSE(w.Log().Contains("NewJamSync() >>>>"));
    EXPECT_NE(Notice(), "You get a jam!");
    EXPECT_FALSE(w.Shown(change));
}

// A device clock ahead of the server's (seconds counted here that the server
// has not seen) is no turn-over: the server's elapsed time still grows.
TEST(WebTimersManager, ACountAheadOfTheServerIsNoTurnOver) {
    EconomyWorld w;
    w.Server().Script("/jam_timer", {TimerAnswer("120|0|120"), TimerAnswer("119|1|120")});
    w.Load();
    WebTimersManager& timer = *w.Jams().jamsTimerManager;
    timer.SetTimerState(true);
    w.World().StepFrames(2);
    w.World().StepSeconds(10);
    timer.GetJamTimer();
    w.World().StepFrames(3);
    EXPECT_NEAR(timer.currJamTimer, 119.0f, 0.1f);
    EXPECT_FALSE(w.Log().Contains("NewJamSync() >>>>"));
    EXPECT_EQ(w.Server().Count("/rewards"), 0u);
}

TEST(WebTimersManager, FocusGainFetchesOnlyWhileJamsCanComeBack) {
    struct Case {
        bool signedIn;
        int32_t fruits;
        int32_t jams;
        bool fetch;
        bool countKnown = true;
    };
    const Case cases[] = {
        {true, 3, 7, true},   {true, 2, 7, false},  {true, 3, 8, false},        {true, 3, 0, true},
        {true, 3, -1, false}, {false, 5, 3, false}, {true, 3, 0, false, false}, // no rewards answer yet
    };
    for (const Case& c : cases) {
        EconomyWorld w;
        w.Load();
        auto* user =
            GameObject::Create("UserDataManager", &w.World().Root())->AddComponent<UserDataManager>();
        user->signedIn = c.signedIn;
        w.SetSyncFruits(c.fruits);
        w.Jams().enabledJams = c.jams;
        w.Jams().countKnown = c.countKnown;
        w.World().SetFocus(false);
        w.World().SetFocus(true);
        w.World().StepFrames(2);
        EXPECT_EQ(w.Server().Count("/jam_timer"), c.fetch ? 1u : 0u)
            << c.fruits << " fruits, " << c.jams << " jams, signed in " << c.signedIn;
    }
}

} // namespace
} // namespace pixora
