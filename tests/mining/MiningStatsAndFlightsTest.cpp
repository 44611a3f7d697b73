/*
 * Drives the mining statistics bar, the coin stock display and the flights of collected items in
 * headless worlds, checking what a player would see. The first two tests share one setup, a map
 * scene whose server answers are scripted, and read text and visibility by scene path. The flight
 * tests build a small scene of their own with a single pool of copies. Time passes only when a
 * test steps its world, so the order of steps and checks decides which state each expectation
 * meets.
 */
#include "tests/mining/MiningHudWorld.h"

#include "engine/Template.h"
#include "engine/ui/Image.h"
#include "mining/MapCoinsView.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

constexpr int me = MapWorld::playerId;
const std::string stats(MiningHudWorld::stats);

// Reads the fill from the image itself, as a share from 0 to 1, so the bar can be checked apart
// from the percent text.
float BarFill(MiningHudWorld& map) {
    return map.World().Find(stats + "/Progress/Fill")->GetComponent<Image>()->FillAmount();
}

TEST(MiningStatsGenerate, FreeSlotsAndTheCurrentPixelsProgress) {
    MiningHudWorld map;
    map.Build(2, 2, "1|1|1|1");
    map.Step(0.1);
    // Three of the player's minings (one queued, still mining), one ended,
    // and another player's: 12 of 15 slots are free.
    map.web->minedPixels = {MapWorld::Pixel(0, 0, me, true), MapWorld::Pixel(0, 1, me, true, true),
                            MapWorld::Pixel(1, 0, me, true), MapWorld::Pixel(1, 1, me, false),
                            MapWorld::Pixel(1, 1, 99, true)};
    map.web->UpdateMinedPixelsUI();
    map.Stats().UpdateUI();
    EXPECT_EQ(map.TextAt(stats + "/Slots"), "12/15");
    EXPECT_FALSE(map.Shown(stats + "/Percent")) << "nothing mines on the map's current cell";
    // With no current cell the bar stands full rather than empty, while the percent text is
    // hidden.
    EXPECT_FLOAT_EQ(BarFill(map), 1.0f);

    MapBlock& cell = map.Cell(0, 0);
    // The start time is set 31.5 s in the past, so the cell is midway at once without stepping the
    // world that long.
    cell.CheckDataAndSetUI(MapWorld::Pixel(0, 0, me, true, false, map.Now() - 31.5));
    map.web->currentMining = &cell;
    map.Frames(1);
    map.Stats().UpdateUI();
    EXPECT_TRUE(map.Shown(stats + "/Percent"));
    EXPECT_EQ(map.TextAt(stats + "/Percent"), "52%"); // 31.5 s of 60
    // The bar expects whole seconds over 61, about 0.508, while the text beside it reads 52%; the
    // two values are not interchangeable.
    EXPECT_FLOAT_EQ(BarFill(map), 31.0f / 61.0f);
    EXPECT_TRUE(map.Shown("GameScene/MapArea/MiningTimer/Display"))
        << "the countdown runs while a pixel mines";
    map.Frames(1);
    // 60 - 31.5 leaves 28.5 s at most, and the countdown shows the whole seconds of it.
    EXPECT_EQ(map.TextAt("GameScene/MapArea/MiningTimer/Display/Text"), "00:28") << "the cell's time left";

    // The loop follows the cell once a second.
    map.Step(1.0);
    // UpdateUI is not called before this check, so the change from 52% has to come from the
    // component's own loop.
    EXPECT_EQ(map.TextAt(stats + "/Percent"), "53%");
    // Past the end the percent stays at 100.
    cell.CheckDataAndSetUI(MapWorld::Pixel(0, 0, me, true, false, map.Now() - 61.0));
    map.Frames(1);
    map.Stats().UpdateUI();
    // 61 s of 60 would come to more than 101% without the cap.
    EXPECT_EQ(map.TextAt(stats + "/Percent"), "100%");

    // The end of a mining pops "+1" for 3 s.
    map.Stats().NewMining();
    EXPECT_TRUE(map.Shown("GameScene/MapArea/NewMining"));
    EXPECT_EQ(map.TextAt("GameScene/MapArea/NewMining/Text"), "+1");
    map.Step(3.1);
    EXPECT_FALSE(map.Shown("GameScene/MapArea/NewMining"));
}

TEST(MapCoinsView, SyncWritesBothStocksShownInTurn) {
    MiningHudWorld map;
    const std::string aur = "GameScene/MapArea/MapCoins/AurCoins";
    const std::string lucky = "GameScene/MapArea/MapCoins/LuckyCoins";
    map.web->SyncData();
    map.Frames(2);
    EXPECT_EQ(map.TextAt(aur + "/Text"), "4/10");
    EXPECT_EQ(map.TextAt(lucky + "/Text"), "2/5");
    // The scene's first look for the first turn, then two seconds each.
    EXPECT_TRUE(map.Shown(aur));
    EXPECT_FALSE(map.Shown(lucky));
    // The first stock stays through two turns, the scene's first look and then its own, so it is
    // still shown after 2 s, gives way after 4 s and is back after 6 s.
    map.Step(2.0);
    EXPECT_TRUE(map.Shown(aur));
    map.Step(2.0);
    EXPECT_FALSE(map.Shown(aur));
    EXPECT_TRUE(map.Shown(lucky));
    map.Step(2.0);
    EXPECT_TRUE(map.Shown(aur));
}

// A pool of six copies, flights of exactly one second, no scatter.
class ItemFlights : public ::testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("Flights", [this](Scene& scene) {
            GameObject& root = scene.Root();
            counter = UiFactory::Place(root, "Counter", {400, 40, 40, 40});
            GameObject* layer = UiFactory::Stretch(root, "Layer");
            items = layer->AddComponent<ItemsAnimManager>();
            items->coinTemplate = Template::Make("Item", [](GameObject& item) {
                item.Transform().SetSizeDelta({20, 20});
                item.AddComponent<Image>();
            });
            items->target = counter;
            items->parent = layer;
            items->maxCoins = 6;
            // Equal limits leave no range to pick a duration from, which lets the tests step to
            // exact moments of a flight.
            items->minAnimDuration = items->maxAnimDuration = 1.0f;
            items->spread = 0.0f;
            items->onItemLanded = [this] { ++landed; };
        });
        // The target's position has to be taken by the end of this frame, because the test moves
        // the counter before it sends the first burst.
        world.StepFrames(1);
    }
    // Counts the active copies under the layer; idle ones stay there as inactive children, so the
    // child count alone would not tell.
    size_t Flying() {
        size_t n = 0;
        for (GameObject* copy : items->Object().BuiltChildren())
            n += copy->ActiveSelf();
        return n;
    }

    HeadlessWorld world;
    // Both pointers are filled by the scene builder in SetUp and refer to objects of the loaded
    // scene; the fixture frees neither.
    GameObject* counter = nullptr;
    ItemsAnimManager* items = nullptr;
    int landed = 0;
};

TEST_F(ItemFlights, FlightEndsOnTheCounterAndReturnsItsCopy) {
    const Vector2 end = counter->Transform().WorldCenter();
    // The target is taken once: moving the counter later changes nothing.
    counter->Transform().SetAnchoredPosition({0, 0});
    const Vector3 start{100, 500};
    items->AddCoins(start, 10);
    EXPECT_EQ(Flying(), 6u) << "a burst beyond the pool flies only the idle copies";
    // The queue holds the idle copies: empty while all six fly, and back to six once they have
    // landed.
    EXPECT_TRUE(items->coinsQueue.empty());
    EXPECT_EQ(items->Object().ChildCount(), 6u) << "no copy made beyond the pool";

    world.StepSeconds(0.5);
    GameObject* copy = items->Object().BuiltChildren()[0];
    Vector3 half = copy->Transform().Position();
    // The margins only prove that the copy has left the start and not yet arrived, so the test
    // does not depend on the easing of the flight.
    EXPECT_GT(half.x, start.x + 1);
    EXPECT_LT(half.x, end.x - 1) << "halfway, between the pixel and the counter";

    // 0.5 + 0.6 s passes the one-second flight by a tenth.
    world.StepSeconds(0.6);
    EXPECT_EQ(Flying(), 0u);
    EXPECT_EQ(items->coinsQueue.size(), 6u);
    // Six landings for ten requested items: the four beyond the pool are dropped, not flown later.
    EXPECT_EQ(landed, 6);
    EXPECT_FLOAT_EQ(copy->Transform().Position().x, end.x);
    EXPECT_FLOAT_EQ(copy->Transform().Position().y, end.y);

    // A delayed burst waits for its time, then uses the returned copies.
    items->StartRoutine(items->AddCoinsAfterTime(start, 2, 0.8f));
    // 0.7 s is still short of the 0.8 s delay; 0.2 s more passes it, with both copies only about
    // 0.1 s into their flight.
    world.StepSeconds(0.7);
    EXPECT_EQ(Flying(), 0u);
    world.StepSeconds(0.2);
    EXPECT_EQ(Flying(), 2u);
}

} // namespace
} // namespace pixora
