/*
 * Tests single cells of the map: which parts show for a mined-pixel record, how the player's
 * mining runs from the dig over the countdown to its end, and how taps, the fruit button and the
 * sync start or take over a mining. Records go in through CheckDataAndSetUI or as scripted server
 * answers. Their start stamp is set against the world's clock, so Now() - 55 puts a mining at a
 * running time of 55 s at once, and Step moves it on from there. The fixture builds a fresh world
 * for each of its tests, so scripts, counts and logs do not carry over.
 */
#include "economy/EnergyJams.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "mining/FruitsState.h"
#include "tests/map/MapWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace pixora {
namespace {

constexpr int me = MapWorld::playerId;
constexpr int someoneElse = 99;

std::string TextOf(MapBlock& cell, const MapBlockLayout::Part& part) {
    GameObject* o = cell.PartObject(part, false);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string("<none>");
}

// One dirt cell at (0, 0) and its neighbours, built from "1|1|1|1".
class MapBlockTest : public ::testing::Test {
protected:
    // The sync is scripted before the build because the standard answer reports 3 players online,
    // and with others online each sync fetches the mined pixels too, which would upset the request
    // counts below.
    void SetUp() override {
        // The player alone on the map: only the cell's own steps fetch the mined pixels.
        map.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("1"))});
        map.Build(2, 2, "1|1|1|1");
        map.Step(0.1);
    }
    MapBlock& Cell() { return map.Cell(0, 0); }
    // Parts are looked up through the layout of cell (0, 0) and then used on other cells as well,
    // since the cells built from one template share the same structure.
    const MapBlockLayout& Parts() { return *Cell().layout; }
    bool Shown(const MapBlockLayout::Part& part) { return map.Shown(Cell(), part); }
    // Element 1 of topUpMined is the overlay of the player's running mining. Element 2 stands for
    // the player's queued one, 3 for a jam and 7 for another player's queued one.
    bool OwnMining() { return Shown(Parts().topUpMined[1]); }

    MapWorld map;
};

TEST_F(MapBlockTest, ServerViewTakesExactlyOneBranchWithItsLogLine) {
    struct Case {
        const char* name;
        MinePixelData record;
        const char* line;
        int overlay; // topUpMined element shown, or -1
        bool otherLook;
        bool emptyLook;
        bool counting;
    };
    // Read once, so the records share one time base. The 30 s used below are well past the opening
    // dig, and the overlay is therefore expected at once.
    double now = map.Now();
    // Some rows share a log line and differ only in what is shown. The player's queued and running
    // minings log the same text, but the overlay is 2 or 1 and only the running one counts time.
    const Case cases[] = {
        {"own queued", MapWorld::Pixel(0, 0, me, true, true, now - 30),
         "Successfully Get Mine Pixel REQUEST! >> MINING | QUEUED <> 100", 2, false, false, false},
        {"own mining", MapWorld::Pixel(0, 0, me, true, false, now - 30),
         "Successfully Get Mine Pixel REQUEST! >> MINING | QUEUED <> 100", 1, false, false, true},
        {"own mined", MapWorld::Pixel(0, 0, me, false, false, now - 90, "Empty"),
         "Successfully Get Mine Pixel REQUEST! >> CHECK REWARD <> 100", -1, false, true, false},
        {"other mining", MapWorld::Pixel(0, 0, someoneElse, true, false, now - 30),
         "Successfully Get Mine Pixel REQUEST! >> OTHER IS MINING <> 100", -1, true, false, false},
        {"other queued", MapWorld::Pixel(0, 0, someoneElse, true, true, now - 30),
         "Successfully Get Mine Pixel REQUEST! >> OTHER IS MINING <> 100", 7, false, false, false},
        {"other done", MapWorld::Pixel(0, 0, someoneElse, false),
         "Successfully Get Mine Pixel REQUEST! >> OTHER IS EMPTY <> 100", -1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map.Log().Clear();
        // The same cell takes the records one after another, so each has to clear the look the
        // previous one left as well as set its own.
        Cell().CheckDataAndSetUI(c.record);
        EXPECT_EQ(map.Log().Count("Successfully Get Mine Pixel REQUEST! >>"), 1u);
        EXPECT_TRUE(map.Log().Contains(c.line));
        // Goes through all eight overlays, so one left over from an earlier case is found too.
        // With -1 expected, none may be shown.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Shown(Parts().topUpMined[static_cast<size_t>(i)]), i == c.overlay) << "overlay " << i;
        EXPECT_EQ(Shown(Parts().otherIsMining), c.otherLook);
        EXPECT_EQ(Shown(Parts().emptyPixel), c.emptyLook);
        EXPECT_FALSE(Shown(Parts().blockStates[0]));
        EXPECT_EQ(Cell().startedMining, c.counting);
    }
}

TEST_F(MapBlockTest, RewardLooksFollowTheRewardName) {
    struct Case {
        const char* reward;
        int quantity;
        const char* overlay; // name of the topUpMined element shown, "" none
        bool dirt;
        bool empty;
    };
    // Names and quantities without a look of their own, such as "Diamond" or a Lucky Coin count of
    // 0, leave the cell with no overlay, no soil and no dug-out look. A fruit brings the soil
    // back.
    const Case cases[] = {
        {"Jam", 1, "Jam", false, false},
        {"Fruit", 2, "", true, false},
        {"Aur Coin", 25, "AurCoin", false, false},
        {"Lucky Coin", 5, "LuckyCoins5+", false, false},
        {"Lucky Coin", 0, "", false, false},
        {"Empty", 0, "", false, true},
        {"", 0, "", false, true},
        {"Diamond", 3, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reward) + " x" + std::to_string(c.quantity));
        Cell().CheckDataAndSetUI(MapWorld::Pixel(0, 0, me, false, false, 0, c.reward, c.quantity));
        for (const auto& part : Parts().topUpMined) {
            // Asks with true so that hidden overlays exist as well: their names are needed to
            // decide which one should be active.
            GameObject* overlay = Cell().PartObject(part, true);
            bool expected = overlay->Name() == c.overlay;
            EXPECT_EQ(overlay->ActiveSelf(), expected) << overlay->Name();
            // Not all overlays carry a number. Where a "text" child exists it has to show the
            // quantity, for example 25 for the Aur Coin.
            if (expected && overlay->FindChild("text")) {
                EXPECT_EQ(overlay->FindChild("text")->GetComponent<Text>()->text, std::to_string(c.quantity));
            }
        }
        EXPECT_EQ(Shown(Parts().blockStates[0]), c.dirt);
        EXPECT_EQ(Shown(Parts().emptyPixel), c.empty);
    }
}

TEST_F(MapBlockTest, YoungOwnMiningDigsFirstAndASecondStartEndsInTheMiningOverlay) {
    // The record keeps its fixed stamp while time goes on, so passing it again later reports the
    // same mining at a greater age.
    MinePixelData young = MapWorld::Pixel(0, 0, me, true, false, map.Now() - 0.5);
    Cell().CheckDataAndSetUI(young);
    EXPECT_TRUE(Shown(Parts().animPixora));
    EXPECT_TRUE(Shown(Parts().dirtBlock));
    EXPECT_TRUE(Shown(Parts().blockStates[0]));
    map.Step(1.0);
    // The mined-pixels answer reports the same young mining: a second dig starts.
    Cell().CheckDataAndSetUI(young);
    map.Step(3.2);
    // The first dig ended: 4.7 s old now, so its own check goes to the overlay.
    EXPECT_EQ(map.Log().Count("Mining Anim: True"), 1u);
    EXPECT_TRUE(OwnMining());
    // The second dig began 1 s after the first and ends within this step. Its end has to clear
    // away the dig parts and keep the overlay that the first one has already brought up.
    map.Step(1.0);
    EXPECT_EQ(map.Log().Count("Mining Anim: True"), 2u);
    EXPECT_FALSE(Shown(Parts().animPixora));
    EXPECT_FALSE(Shown(Parts().dirtBlock));
    EXPECT_TRUE(OwnMining());
    EXPECT_TRUE(Cell().startedMining);
}

TEST_F(MapBlockTest, FinishWindowOpensAtSixtySecondsAndTheEndComesAtSixtyThree) {
    Cell().CheckDataAndSetUI(MapWorld::Pixel(0, 0, me, true, false, map.Now() - 55));
    ASSERT_TRUE(OwnMining());
    // 55 + 4.9 is 59.9 s, just before the window; the next 0.2 s bring it to 60.1 s.
    map.Step(4.9);
    EXPECT_FALSE(Shown(Parts().checkRewardState));
    map.Step(0.2);
    EXPECT_TRUE(Shown(Parts().checkRewardState));
    EXPECT_TRUE(Shown(Parts().emptyPixel));
    EXPECT_TRUE(Cell()._timeStampMining);
    // Taken before the end of the mining, because that end must cause exactly one more fetch.
    size_t minedRequests = map.Server().Count("/mined_pixels");
    // The timer over the check-reward overlay counts up from 00 in the window, shown.
    auto finishTimer = [&] {
        // Reading the text alone would not do: a hidden timer can hold the right number, so the
        // object must also be active together with its parents.
        GameObject* seconds = Cell().PartObject(Parts().finishSecondsText, false);
        EXPECT_TRUE(seconds && seconds->ActiveInHierarchy());
        return TextOf(Cell(), Parts().finishSecondsText);
    };
    std::vector<std::string> counted;
    counted.push_back(finishTimer()); // 60.1 s
    // The readings fall at 60.1, 61.1 and 62.1 s, so the timer shows the whole seconds since 60.
    for (int i = 0; i < 2; ++i) {
        map.Step(1.0);
        counted.push_back(finishTimer());
    }
    EXPECT_EQ(counted, (std::vector<std::string>{"00", "01", "02"}));
    map.Step(0.8); // 62.9 s
    EXPECT_FALSE(map.Log().Contains("runningTime == miningTime > "));
    // Reaches 63.2 s. The mining ends at 63 s, and that one moment sets the flags, logs the end
    // and asks for the mined pixels.
    map.Step(0.3);
    EXPECT_EQ(map.Log().Count("runningTime == miningTime > "), 1u);
    EXPECT_TRUE(Cell().finishMining);
    EXPECT_FALSE(Cell().startedMining);
    EXPECT_EQ(map.Server().Count("/mined_pixels"), minedRequests + 1);
    map.Step(0.2);
    EXPECT_TRUE(map.World().IsShown("GameScene/UI/Notification"));
    EXPECT_EQ(map.World().TextAt("GameScene/UI/Notification/Text"), "Your pixel is mined!");
    // The end is announced once per cell object.
    Cell().CheckDataAndSetUI(MapWorld::Pixel(0, 0, me, true, false, map.Now() - 70));
    map.Step(1.0);
    EXPECT_EQ(map.Log().Count("runningTime == miningTime > "), 1u);
    // The late record still brings the mining overlay back; only the announcement is not repeated.
    EXPECT_TRUE(OwnMining());
}

// At 80 s both limits, 60 s and 63 s, lie behind. The first frame goes straight to the end, and
// the overlay of the window between them must not flash up on the way.
TEST_F(MapBlockTest, AMiningAlreadyPastItsWindowEndsOnTheNextFrameWithoutTheCheckOverlay) {
    Cell().CheckDataAndSetUI(MapWorld::Pixel(0, 0, me, true, false, map.Now() - 80));
    EXPECT_TRUE(OwnMining());
    map.World().StepFrames(1);
    EXPECT_EQ(map.Log().Count("runningTime == miningTime > "), 1u);
    EXPECT_FALSE(Shown(Parts().checkRewardState));
    EXPECT_TRUE(Shown(Parts().emptyPixel));
}

// A stamp ahead of the clock is not cut off at zero. The time runs from -10 s, so the finish
// window opens 70 s after the record came, not 60 s.
TEST_F(MapBlockTest, FutureStampCountsUpFromANegativeRunningTime) {
    Cell().CheckDataAndSetUI(MapWorld::Pixel(0, 0, me, true, false, map.Now() + 10));
    EXPECT_TRUE(OwnMining());
    EXPECT_NEAR(Cell().RunningTime(), -10.0f, 0.01f);
    map.Step(65.0); // running time 55
    EXPECT_FALSE(Shown(Parts().checkRewardState));
    EXPECT_NEAR(Cell().RunningTime(), 55.0f, 0.1f);
    // 55 + 5.5 gives 60.5 s, inside the window.
    map.Step(5.5);
    EXPECT_TRUE(Shown(Parts().checkRewardState));
}

TEST_F(MapBlockTest, DisplayFormats) {
    struct Case {
        double running;
        const char* seconds;
        const char* percent;
    };
    // One frame (1/60 s) is counted before the display is drawn.
    const Case cases[] = {
        {52.3, "07", "87%"},
        {10.0, "49", "16%"},
        {-5.5, "05", "0%"},
        {61.1, "01", "100%"},
    };
    // With the frame added, 52.3 s become 52.317 s: 7.68 s are left of 60, shown as "07", and
    // 52.317 / 60 is 87 percent. At -5.5 s there are 65.48 s left, of which "05" shows because the
    // minutes stay at "00". Past 60 s the seconds count up, so 61.1 s reads "01".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running);
        map.Cell(1, 1).CheckDataAndSetUI(MapWorld::Pixel(1, 1, me, true, false, map.Now() - c.running));
        map.World().StepFrames(1);
        MapBlock& cell = map.Cell(1, 1);
        EXPECT_EQ(TextOf(cell, Parts().minutesText), "00");
        EXPECT_EQ(TextOf(cell, Parts().secondsText), c.seconds);
        EXPECT_EQ(TextOf(cell, Parts().percentsText), c.percent);
        // The fill runs on other numbers than the percent text: whole seconds over 61. At 52.317 s
        // it is 52 / 61, about 0.85, while the text says 87%.
        EXPECT_FLOAT_EQ(cell.Percents(), std::floor(cell.RunningTime()) / 61.0f);
        auto* fill = cell.PartObject(Parts().imgFill, false)->GetComponent<Image>();
        // Percents() itself is not limited. At -5.483 s the floor is -6 and the result about
        // -0.098, so the image needs the clamp to 0.
        EXPECT_FLOAT_EQ(fill->FillAmount(), std::clamp(cell.Percents(), 0.0f, 1.0f));
    }
}

TEST_F(MapBlockTest, PercentAndTimerViewsTakeTurnsEveryEightSeconds) {
    Cell().CheckDataAndSetUI(MapWorld::Pixel(0, 0, me, true, false, map.Now() - 10));
    // The running time is 17.9 s by now and the first view is still up, so the eight seconds count
    // from the moment the mining was taken over, not from its start stamp.
    map.Step(7.9);
    EXPECT_TRUE(Shown(Parts().percentsViewMode));
    EXPECT_FALSE(Shown(Parts().timerViewMode));
    map.Step(0.2);
    EXPECT_FALSE(Shown(Parts().percentsViewMode));
    EXPECT_TRUE(Shown(Parts().timerViewMode));
    map.Step(8.0);
    EXPECT_TRUE(Shown(Parts().percentsViewMode));
    EXPECT_FALSE(Shown(Parts().timerViewMode));
}

TEST_F(MapBlockTest, TapTapMomentIsDrawnOnceInTheFirstTwentySeconds) {
    // Freshly built cells: 4 in 10 draw a moment, a whole second of 0..20.
    std::string thousand = "1";
    for (int i = 1; i < 1000; ++i)
        thousand += "|1";
    // The string has 1000 pieces, enough to judge a chance by counting, and fills 10 rows of 100
    // columns.
    map.Build(100, 10, thousand);
    int drawn = 0;
    for (int i = 0; i < 1000; ++i) {
        // Cells far from the view draw theirs when they become objects.
        MapBlock* cell = map.web->GetPixelData(i / 100, i % 100);
        ASSERT_NE(cell, nullptr);
        EXPECT_GE(cell->randomShowTimeReducer, 0);
        EXPECT_LE(cell->randomShowTimeReducer, 19);
        drawn += cell->randomShowTimeReducer > 0;
    }
    // A drawn second of 0 looks the same as no draw, so about 1000 * 0.4 * 19 / 20 = 380 cells
    // count. The bounds are wide enough that chance alone hardly ever breaks them.
    EXPECT_GT(drawn, 300);
    EXPECT_LT(drawn, 450);

    // The offer comes once when the running time passes the moment.
    MapBlock& cell = Cell();
    // Sets the moment by hand to make it certain. The mining starts at 3 s, stands at 4.9 s after
    // the first step and passes 5 s in the second.
    cell.randomShowTimeReducer = 5;
    cell.CheckDataAndSetUI(MapWorld::Pixel(0, 0, me, true, false, map.Now() - 3));
    map.Step(1.9);
    EXPECT_EQ(cell.timesShown, 0);
    map.Step(0.3);
    EXPECT_EQ(cell.timesShown, 1);
    map.Step(3.0);
    EXPECT_EQ(map.Log().Count("runningTime == randomShowTimeReducer"), 1u);
}

TEST_F(MapBlockTest, QueuedMineAnswerShowsTheQueueAtOnceAndRefreshesTheGrid) {
    map.Server().Script(
        "/mine_pixel",
        {ScriptedServer::Json(200, RecordJson::Write(MapWorld::Pixel(0, 0, me, true, true, map.Now())))});
    size_t refreshes = map.Server().Count("/mined_pixels");
    Cell().MineBlockPixel();
    map.World().StepFrames(2);
    EXPECT_TRUE(map.Log().Contains("MinePixelRequest > x:0 y:0"));
    EXPECT_TRUE(Shown(Parts().topUpMined[2]));
    // A queued mining has not begun, so the dig animation must not play even though the stamp is
    // new.
    EXPECT_FALSE(Shown(Parts().animPixora));
    // The refresh follows from the mine answer and is sent after it, so it takes further frames
    // before the server has counted it.
    map.World().StepFrames(2);
    EXPECT_EQ(map.Server().Count("/mined_pixels"), refreshes + 1);
    auto sent = map.Server().Requests();
    auto mine =
        std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.target == "/mine_pixel"; });
    ASSERT_NE(mine, sent.end());
    // Compares the whole text, so the order of the fields matters as well as their values.
    EXPECT_EQ(mine->body, R"({"user_id":7,"map_id":5,"x":0,"y":0})");
}

TEST_F(MapBlockTest, FailedMineRequestShowsTheServerDetailAndChangesNothing) {
    map.Server().Script("/mine_pixel", {ScriptedServer::Json(400, R"({"detail":"Pixel is busy"})")});
    Cell().MinePixelRequest();
    map.World().StepFrames(3);
    EXPECT_EQ(map.World().TextAt("GameScene/UI/Notification/Text"), "Pixel is busy!");
    EXPECT_TRUE(Shown(Parts().blockStates[0]));
    EXPECT_FALSE(Cell().startedMining);
}

// A mine whose answer was lost: the sync's word that the player mines the
// cell shows the mining and fetches the counts (the jam it cost), once. A
// mining the sync reports past its 60 s is left to the mined-pixels fetch.
TEST_F(MapBlockTest, ASyncSayingThePlayerMinesACellThatShowsNoMiningIsTakenAtItsWord) {
    // The component is wired by hand with the web system, the request service and the rewards
    // path, since the fixture's world has no counter of its own.
    auto* jams = GameObject::Create("EnergyJams", &map.World().Root())->AddComponent<EnergyJams>();
    jams->webSystem = map.web;
    jams->requests = &map.Services().requests;
    jams->endpoints = &map.Services().endpoints;
    jams->jamTimeRequest = map.Services().endpoints.paths.rewards;
    jams->enabledJams = 8;
    map.Server().Script("/rewards",
                        {ScriptedServer::Json(200, R"({"jam":7,"coin_aur":0,"coin_lucky":0,"fruit":6})")});
    // The connection is dropped without an answer, so the client cannot tell whether the server
    // started the mining. The cell stays as it was.
    map.Server().Script("/mine_pixel", {ScriptedServer::Drop()});
    Cell().MinePixelRequest();
    map.World().StepFrames(3);
    ASSERT_FALSE(Cell().startedMining);
    const size_t fetches = map.Server().Count("/rewards");
    // Gives the next sync a mining at (0, 0) that began the given number of seconds ago, then
    // sends the sync and lets its answer, and any fetch that follows, come in.
    auto syncSaying = [&](double startedSecondsAgo) {
        map.Server().Script(
            "/sync", {ScriptedServer::Json(
                         200, MapWorld::SyncJson("1", true, 0, 0,
                                                 static_cast<long long>(map.Now() - startedSecondsAgo)))});
        map.web->SyncData();
        map.World().StepFrames(3);
    };
    syncSaying(90);
    EXPECT_FALSE(OwnMining());
    EXPECT_EQ(map.Server().Count("/rewards"), fetches);
    // At 5 s the mining is past its dig and well within 60 s, so the cell goes directly to the
    // overlay.
    syncSaying(5);
    EXPECT_TRUE(OwnMining());
    EXPECT_TRUE(Cell().startedMining);
    EXPECT_TRUE(map.Log().Contains("Mining taken from the sync > x:0 y:0"));
    EXPECT_EQ(map.Server().Count("/rewards"), fetches + 1);
    // The count went from 8 to 7 through the scripted rewards answer; the cell does not subtract
    // the jam itself.
    EXPECT_EQ(jams->enabledJams, 7);
    syncSaying(8);
    EXPECT_EQ(map.Server().Count("/rewards"), fetches + 1) << "a mining the cell shows is left as it is";
    // A mine answered a moment ago is the cell's while it digs.
    MapBlock& other = map.Cell(1, 1);
    map.Server().Script(
        "/mine_pixel",
        {ScriptedServer::Json(200, RecordJson::Write(MapWorld::Pixel(1, 1, me, true, false, map.Now())))});
    other.MinePixelRequest();
    map.World().StepFrames(2);
    // During the dig startedMining is still false, so that flag alone cannot tell a busy cell from
    // an idle one. The sync must recognise the dig too, or it would take over a mining the cell
    // already has.
    ASSERT_FALSE(other.startedMining) << "still digging";
    map.Server().Script(
        "/sync",
        {ScriptedServer::Json(200, MapWorld::SyncJson("1", true, 1, 1, static_cast<long long>(map.Now())))});
    map.web->SyncData();
    map.World().StepFrames(2);
    EXPECT_FALSE(map.Log().Contains("Mining taken from the sync > x:1 y:1"));
}

TEST_F(MapBlockTest, FruitIsCollectedThroughTheGetButtonWithoutARefresh) {
    // The sync has to carry the same "2|2" as the build. With the standard "1|1" it would turn
    // both fruits into soil during the test.
    std::string sync = MapWorld::SyncJson();
    sync.replace(sync.find("1|1"), 3, "2|2");
    map.Server().Script("/sync", {ScriptedServer::Json(200, sync)});
    map.Build(2, 1, "2|2");
    MapBlock& fruit = map.Cell(0, 0);
    FruitsState* view = fruit._fruitsScript();
    ASSERT_TRUE(view && view->fruitState);
    map.Server().Script(
        "/mine_pixel",
        {ScriptedServer::Json(200, RecordJson::Write(MapWorld::Pixel(0, 0, me, false, false, 0, "Fruit", 3))),
         ScriptedServer::Json(200,
                              RecordJson::Write(MapWorld::Pixel(0, 1, me, false, false, 0, "Fruit", 0)))});
    map.Step(0.5);
    size_t refreshes = map.Server().Count("/mined_pixels");
    view->_getButton->Press();
    view->_getButton->Press(); // one binding: one request per press, not per showing
    map.World().StepFrames(2);
    EXPECT_EQ(map.Server().Count("/mine_pixel"), 2u);
    EXPECT_EQ(view->_fruitsCount->text, "3");
    EXPECT_FALSE(view->_getButton->Interactable());
    // Time for the collecting animation to finish. Only then does the cell change from the fruit
    // to the dug-out look.
    map.Step(1.5);
    EXPECT_TRUE(map.Log().Contains("Fruits Collected Anim!"));
    EXPECT_TRUE(map.Shown(fruit, fruit.layout->emptyPixel)) << "spent: it looks dug out, not like soil";
    EXPECT_FALSE(map.Shown(fruit, fruit.layout->blockStates[0]));
    EXPECT_FALSE(view->fruitState);
    // The mine answer already says all there is to know about a fruit, so the mined pixels are not
    // fetched as they are after a queued mining.
    EXPECT_EQ(map.Server().Count("/mined_pixels"), refreshes);
    // A part destroyed before the view reads as gone: a count shown later
    // touches nothing freed.
    view->_fruitsCount->Object().Destroy();
    map.World().StepFrames(1);
    EXPECT_FALSE(view->_fruitsCount);
    view->State(true, nullptr, false, 4);

    MapBlock& second = map.Cell(0, 1);
    map.Log().Clear();
    // The script is used up by the two earlier presses, so its last answer, a fruit with quantity
    // 0, comes again. It means nothing was collected, and the fruit has to stay.
    second._fruitsScript()->_getButton->Press();
    map.World().StepFrames(3);
    map.Step(0.9);
    EXPECT_TRUE(map.Log().Contains("You have enough fruits!"));
    EXPECT_TRUE(second._fruitsScript()->fruitState);
}

TEST_F(MapBlockTest, ATapOnTheGridMinesTheCellUnderIt) {
    map.Server().Script(
        "/mine_pixel",
        {ScriptedServer::Json(200, RecordJson::Write(MapWorld::Pixel(1, 0, me, true, true, map.Now())))});
    // Pixel_2 is the cell with index 2. In a grid 2 wide that is row 1, column 0, which the
    // request line below has to name.
    ASSERT_TRUE(map.World().Click("GameScene/MapArea/MapScrollView/Content/Pixel_2"));
    map.World().StepFrames(2);
    EXPECT_TRUE(map.Log().Contains("MinePixelRequest > x:1 y:0"));
    EXPECT_TRUE(map.Shown(map.Cell(1, 0), Parts().topUpMined[2]));
}

TEST_F(MapBlockTest, WithoutAJamATapOffersTheBonusAndSendsNothing) {
    auto* jams = GameObject::Create("EnergyJams", &map.World().Root())->AddComponent<EnergyJams>();
    // Before the first rewards answer the count is not known: the tap goes
    // to the server, which refuses it without a jam.
    ASSERT_FALSE(jams->countKnown);
    Cell().MineBlockPixel();
    map.World().StepFrames(2);
    EXPECT_EQ(map.Server().Count("/mine_pixel"), 1u);

    // The count is known and is 0, so the tap ends with the notification and the server still has
    // just the one request from before.
    jams->countKnown = true;
    jams->enabledJams = 0;
    Cell().MineBlockPixel();
    map.World().StepFrames(3);
    EXPECT_EQ(map.Server().Count("/mine_pixel"), 1u);
    EXPECT_EQ(map.World().TextAt("GameScene/UI/Notification/Text"), "You need to have a energy jam!");
    // With jams in hand the same tap sends again, so the refusal leaves nothing behind that blocks
    // the cell.
    jams->enabledJams = 2;
    Cell().MineBlockPixel();
    map.World().StepFrames(2);
    EXPECT_EQ(map.Server().Count("/mine_pixel"), 2u);
}

// The second stamp is midnight plus 5.25 s. A quarter is exact in binary, so the milliseconds read
// 250 with no rounding to allow for.
TEST(MapBlockTime, UnixStampReadsAsUtcDateAndTime) {
    EXPECT_EQ(MapBlock::UnixTimeStampToDateTime(0.0), "1970-01-01 00:00:00.000");
    EXPECT_EQ(MapBlock::UnixTimeStampToDateTime(1704067205.25), "2024-01-01 00:00:05.250");
}

} // namespace
} // namespace pixora
