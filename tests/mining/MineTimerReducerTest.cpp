#include "tests/mining/MiningHudWorld.h"

#include "engine/AnimationController.h"
#include "engine/ui/Image.h"
#include "mining/MiningTimerPixel.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

// Runs a routine for the test as a cell would: its own, stopped at will.
class RoutineOwner : public Behaviour {};

class MineTimerReducerTest : public ::testing::Test {
protected:
    MineTimerReducer& R() { return map.Reducer(); }
    bool PanelShown() { return map.Shown(MiningHudWorld::panel); }
    void Tap(int times) {
        for (int i = 0; i < times; ++i)
            R().MineTimerReduce();
    }
    // Reduction requests the server got, by body.
    std::vector<std::string> Sent() {
        std::vector<std::string> bodies;
        for (const auto& r : map.Server().Requests())
            if (r.target == "/reduce_timer")
                bodies.push_back(r.body);
        return bodies;
    }

    MiningHudWorld map;
};

// Starting at 0.1 without drain, six taps reach 0.94 and the seventh sends
// them; the answer refreshes the grid, tells the count and closes the panel.
TEST_F(MineTimerReducerTest, SeventhTapSendsSixSeconds) {
    R().TestTapTap();
    EXPECT_TRUE(PanelShown());
    EXPECT_FLOAT_EQ(R().Level(), 0.1f);
    Tap(6);
    EXPECT_EQ(R().timeToReduce, 6);
    EXPECT_NEAR(R().Level(), 0.94f, 1e-5f);
    EXPECT_EQ(map.TextAt(std::string(MiningHudWorld::panel) + "/Count"), "-6 s");
    size_t fetches = map.Server().Count("/mined_pixels");
    Tap(1);
    EXPECT_EQ(R().timeToReduce, 6) << "the sending tap is not counted";
    EXPECT_TRUE(map.Log().Contains("TapTap Reduce Time: 6"));
    map.Frames(2);
    ASSERT_EQ(Sent(), std::vector<std::string>{R"({"user_id":7,"seconds":6})"});
    EXPECT_EQ(map.Notice(), "Reduced Mining Timer with 6sec!");
    EXPECT_EQ(map.Server().Count("/mined_pixels"), fetches + 1);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(R().timeToReduce, 0);
    EXPECT_FLOAT_EQ(R().Level(), 0.1f);

    // A tap on the panel's target counts and sounds.
    R().TestTapTap();
    ASSERT_TRUE(map.World().Click(std::string(MiningHudWorld::panel) + "/TapButton"));
    EXPECT_EQ(R().timeToReduce, 1);
    size_t sounds = 0;
    for (const auto& voice : map.World().Audio().Voices())
        sounds += voice.clip == "Pop";
    EXPECT_EQ(sounds, 1u);
}

// Slow taps are drained away: they keep the meter low, six quick ones fill
// it, and the next tap sends them. Up to 30 counted taps are sent as they
// are; 35 send 10 s, and the notice says what the server took.
class CountedTapsTest : public MineTimerReducerTest,
                        public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(CountedTapsTest, SendAtMostThirtySeconds) {
    const auto [slow, seconds] = GetParam();
    R().TestTapTap();
    for (int i = 0; i < slow; ++i) {
        Tap(1);
        map.Frames(14); // 14 drain steps of 0.01 take the tap's 0.14 back
    }
    EXPECT_EQ(R().timeToReduce, slow);
    EXPECT_LT(R().Level(), 0.2f);
    Tap(6);
    Tap(1);
    map.Frames(2);
    ASSERT_EQ(Sent(), std::vector<std::string>{R"({"user_id":7,"seconds":)" + std::to_string(seconds) + "}"});
    EXPECT_EQ(map.Notice(), "Reduced Mining Timer with " + std::to_string(seconds) + "sec!");
}

// Slow taps, then the seconds sent for them and six quick taps.
INSTANTIATE_TEST_SUITE_P(MineTimerReducer, CountedTapsTest,
                         testing::Values(std::pair{24, 30}, std::pair{29, 10}));

TEST_F(MineTimerReducerTest, OpeningResetsAndALateSuccessSaysWhatWasSent) {
    R().TestTapTap();
    Tap(3);
    ASSERT_EQ(R().timeToReduce, 3);
    auto* owner = GameObject::Create("Cell", &map.World().Root())->AddComponent<RoutineOwner>();
    owner->StartRoutine(R().ShowTapTap(true, 8));
    EXPECT_EQ(R().timeToReduce, 0);
    EXPECT_FLOAT_EQ(R().Level(), 0.1f);

    // The request goes out, then the routine that opened the panel ends
    // before the answer comes (its cell went away): the panel closes with it.
    Tap(7);
    owner->StopAllRoutines();
    EXPECT_FALSE(PanelShown());
    map.Frames(2);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(map.Notice(), "Reduced Mining Timer with 6sec!") << "not the 0 of the closed panel";

    // The panel's own time: 8 s, with the meter draining while it shows.
    owner->StartRoutine(R().ShowTapTap(true, 0)); // 0: the scene's showTime
    Tap(5);
    float level = R().Level();
    map.Frames(10);
    EXPECT_NEAR(R().Level(), level - 0.1f, 1e-4f);
    map.Step(7.7);
    EXPECT_TRUE(PanelShown());
    map.Step(0.2);
    EXPECT_FALSE(PanelShown());
}

TEST_F(MineTimerReducerTest, RefusalShowsTheDetailAndKeepsThePanel) {
    map.Server().Script("/reduce_timer",
                        {ScriptedServer::Json(409, R"({"detail":"No pixel is being mined"})")});
    R().TestTapTap();
    size_t fetches = map.Server().Count("/mined_pixels");
    Tap(7);
    map.Frames(2);
    EXPECT_EQ(map.Notice(), "No pixel is being mined!");
    EXPECT_TRUE(map.Log().Contains("Error: {\"detail\":\"No pixel is being mined\"} > "));
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(R().timeToReduce, 6);
    EXPECT_EQ(map.Server().Count("/mined_pixels"), fetches) << "no refresh after a refusal";
    map.Step(4.1);
    EXPECT_EQ(map.Notice(), "");
}

// The meter loses the same level in a second however many frames the screen
// draws in it.
TEST_F(MineTimerReducerTest, TheMeterDrainsPerSecondNotPerFrame) {
    for (int framesPerSecond : {60, 144, 30}) {
        SCOPED_TRACE(framesPerSecond);
        R().TestTapTap();
        Tap(5);
        const float level = R().Level();
        for (int i = 0; i < framesPerSecond; ++i)
            map.World().GetEngine().Frame(1.0 / framesPerSecond);
        EXPECT_NEAR(R().Level(), level - 0.6f, 0.02f);
    }
}

// The panel closes under the finger when its meter sends: the taps that
// follow within half a second were meant for it and mine nothing; a later
// tap on the map mines.
TEST_F(MineTimerReducerTest, TapsJustAfterThePanelClosesAreSwallowed) {
    map.Build(2, 1, "1|1");
    map.Step(0.1);
    const std::string cell = map.Cell(0, 0).Object().Path();
    R().TestTapTap();
    Tap(7);
    map.Frames(2);
    ASSERT_FALSE(PanelShown());
    ASSERT_TRUE(map.World().Click(cell));
    map.Step(0.3);
    ASSERT_TRUE(map.World().Click(cell));
    map.Frames(2);
    EXPECT_EQ(map.Server().Count("/mine_pixel"), 0u);
    map.Step(0.2);
    ASSERT_TRUE(map.World().Click(cell));
    map.Frames(2);
    EXPECT_EQ(map.Server().Count("/mine_pixel"), 1u);
}

// The cell offers the panel at its drawn second, once.
TEST_F(MineTimerReducerTest, TheMiningCellOpensThePanelOnce) {
    map.Build(2, 1, "1|1");
    map.Step(0.1);
    MapBlock& cell = map.Cell(0, 0);
    cell.randomShowTimeReducer = 3;
    cell.CheckDataAndSetUI(MapWorld::Pixel(0, 0, MapWorld::playerId, true, false, map.Now() - 2.5));
    map.Step(0.4);
    EXPECT_FALSE(PanelShown());
    map.Step(0.2);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(map.Notice(), "Tap Tap Fast to reduce mining time!");
    map.Step(8.0);
    EXPECT_FALSE(PanelShown());
    cell.CheckDataAndSetUI(MapWorld::Pixel(0, 0, MapWorld::playerId, true, false, map.Now() - 3.0));
    map.Step(1.0);
    EXPECT_FALSE(PanelShown()) << "never twice for one cell";
}

// The countdown shows the time it is given, counts down between, turns red
// in its last ten seconds and never shows less than 00:00.
TEST(MiningTimerPixel, ShowsTheTimeLeftRedAtTheEnd) {
    MiningHudWorld map;
    MiningTimerPixel& timer = *MiningTimerPixel::Instance();
    map.Stats().miningTimer = {}; // the times given here, not the statistics'
    Text& text = *timer.timerText;
    const Color normal = text.color;
    EXPECT_EQ(text.text, "00:00");
    EXPECT_FALSE(timer.timerObjects->ActiveSelf()) << "hidden until a pixel mines";
    EXPECT_TRUE(map.Log().Contains("Miner Timer Awake"));

    timer.ShowRemaining(48.5f);
    map.Frames(1);
    EXPECT_TRUE(timer.timerObjects->ActiveSelf());
    EXPECT_EQ(text.text, "00:48");
    EXPECT_EQ(text.color, normal);
    map.Step(39.0);
    EXPECT_EQ(text.text, "00:09");
    EXPECT_EQ(text.color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(timer.textAnim->IsPlaying());
    map.Step(12.0);
    EXPECT_EQ(text.text, "00:00") << "not -1:-1";
    EXPECT_TRUE(timer.timerObjects->ActiveSelf());

    timer.ShowRemaining(-0.4f); // a new start a little late
    map.Frames(1);
    EXPECT_EQ(text.text, "00:00");
    timer.ShowRemaining(60.0f); // the next pixel
    map.Frames(1);
    EXPECT_EQ(text.text, "00:59");
    EXPECT_EQ(text.color, normal);
    EXPECT_FALSE(timer.textAnim->IsPlaying());
    timer.SetTimerState(false);
    EXPECT_FALSE(timer.timerObjects->ActiveSelf());
}

} // namespace
} // namespace pixora
