#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "tests/map/MapWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixora {
namespace {

constexpr int me = MapWorld::playerId;
constexpr int side = 100; // cells a side: far more than the view holds

std::string Cells(int count, char value = '1') {
    std::string data(1, value);
    for (int i = 1; i < count; ++i)
        data += std::string("|") + value;
    return data;
}

// A 100 x 100 map in the 540 x 784 map area: the view shows about 9 x 13
// cells, and the cells within a screen of it are objects.
class MapGridCells : public ::testing::Test {
protected:
    void SetUp() override { map.Build(side, side, Cells(side * side)); }
    GameObject& Content() { return *map.World().Find("GameScene/MapArea/MapScrollView/Content"); }
    // The object of a cell, without making one (nullptr while it is data).
    MapBlock* Object(int x, int y) { return map.web->loadedMap.mapBlocks[static_cast<size_t>(x * side + y)]; }
    void ScrollTo(int row, int column) {
        Content().Transform().SetAnchoredPosition(
            {-64.0f * static_cast<float>(column), 64.0f * static_cast<float>(row)});
        map.World().StepFrames(2);
    }
    bool Shown(int x, int y, const MapBlockLayout::Part& part) { return map.Shown(map.Cell(x, y), part); }
    std::vector<std::string> LinesWith(const std::string& fragment) {
        std::vector<std::string> found;
        for (const std::string& line : map.Log().Lines())
            if (line.find(fragment) != std::string::npos)
                found.push_back(line);
        return found;
    }

    MapWorld map;
};

// Three cells near the top-left corner: the player's running mining, the
// player's reward (3 Aur Coins) and another player's mining. The view goes
// far away and comes back; meanwhile another answer reports the third cell
// emptied and then queued again.
TEST_F(MapGridCells, ACellLeavingAndComingBackKeepsItsMiningItsLookAndItsRecordsInOrder) {
    map.web->minedPixels = {MapWorld::Pixel(0, 0, me, true, false, map.Now() - 10),
                            MapWorld::Pixel(0, 1, me, false, false, 0, "Aur Coin", 3),
                            MapWorld::Pixel(0, 2, me + 1, true)};
    map.web->UpdateMinedPixelsUI();
    MapBlock& mining = map.Cell(0, 0);
    const MapBlockLayout& parts = *mining.layout;
    int32_t moment = map.Cell(0, 1).randomShowTimeReducer;
    Ref<MapBlock> reward = &map.Cell(0, 1);
    ASSERT_TRUE(Shown(0, 2, parts.otherIsMining));

    ScrollTo(60, 60);
    EXPECT_EQ(Object(0, 0), &mining) << "a counting cell stays an object";
    EXPECT_EQ(Object(0, 1), nullptr);
    EXPECT_EQ(Object(0, 2), nullptr);
    EXPECT_EQ(reward.Get(), nullptr) << "a reference to a cell that went back reads empty";
    EXPECT_LT(map.web->Cells().ObjectCount(), 2000u);

    map.web->minedPixels = {MapWorld::Pixel(0, 2, me + 1, false), MapWorld::Pixel(0, 2, me + 1, true, true)};
    map.web->UpdateMinedPixelsUI();
    map.Step(5.0);
    EXPECT_TRUE(LinesWith("OTHER IS EMPTY <> 102").empty()) << "a far cell takes its records later";
    map.Log().Clear();

    ScrollTo(0, 0);
    std::vector<std::string> third = LinesWith("<> 102");
    ASSERT_EQ(third.size(), 2u);
    EXPECT_NE(third[0].find("OTHER IS EMPTY"), std::string::npos);
    EXPECT_NE(third[1].find("OTHER IS MINING"), std::string::npos);
    EXPECT_TRUE(Shown(0, 2, parts.topUpMined[7]));
    EXPECT_FALSE(Shown(0, 2, parts.otherIsMining));

    EXPECT_EQ(&map.Cell(0, 0), &mining);
    EXPECT_TRUE(Shown(0, 0, parts.topUpMined[1]));
    EXPECT_NEAR(mining.RunningTime(), 15.0f, 0.2f);

    MapBlock& back = map.Cell(0, 1);
    EXPECT_EQ(back.randomShowTimeReducer, moment);
    GameObject* coin = back.PartObject(parts.topUpMined[4], false);
    ASSERT_NE(coin, nullptr);
    EXPECT_TRUE(coin->ActiveInHierarchy());
    EXPECT_EQ(coin->FindChild("text")->GetComponent<Text>()->text, "3");
    EXPECT_FALSE(Shown(0, 1, parts.blockStates[0]));
    EXPECT_TRUE(LinesWith("<> 101").empty()) << "a look coming back writes no record's log line again";
}

// An answer of the whole map's history, twice every cell (more records than
// fit the blocks that go as they are spread): the cells near the view take
// both records at once, in answer order; a far one takes them in order when
// it comes near.
TEST_F(MapGridCells, AHistoryLongerThanItsBlocksReachesNearAndFarCellsInOrder) {
    std::string pixels;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < side * side; ++i)
            pixels += std::string(pixels.empty() ? "" : ",") +
                      "{\"finish\":1.0,\"mining\":" + (pass == 0 ? "true" : "false") +
                      ",\"queued\":false,\"layer\":1,\"x\":" + std::to_string(i / side) +
                      ",\"y\":" + std::to_string(i % side) + ",\"id\":" + std::to_string(pass * 100000 + i) +
                      ",\"user_id\":" + std::to_string(me + 1) + ",\"map_id\":5,\"content\":null}";
    map.Server().Script("/mined_pixels", {ScriptedServer::Json(200, "{\"pixels\":[" + pixels + "]}")});
    map.Log().Clear();
    map.web->GetMinedPixels();
    map.Step(1.0);
    std::vector<std::string> near;
    for (const std::string& line : map.Log().Lines())
        if (line.ends_with("<> 2") || line.ends_with("<> 100002"))
            near.push_back(line);
    ASSERT_GE(near.size(), 2u) << "each answer brings both";
    EXPECT_NE(near[0].find("OTHER IS MINING"), std::string::npos) << near[0];
    EXPECT_NE(near[1].find("OTHER IS EMPTY"), std::string::npos) << near[1];
    EXPECT_EQ(Object(99, 99), nullptr);
    map.Log().Clear();
    map.Cell(99, 99);
    std::vector<std::string> far;
    for (const std::string& line : map.Log().Lines())
        if (line.ends_with("<> 9999") || line.ends_with("<> 109999"))
            far.push_back(line);
    ASSERT_EQ(far.size(), 2u);
    EXPECT_NE(far[0].find("OTHER IS MINING"), std::string::npos) << far[0];
    EXPECT_NE(far[1].find("OTHER IS EMPTY"), std::string::npos) << far[1];
}

// Any cell is found, far from the view too: it becomes an object with its
// place, name and look, and goes back a while after nobody asks for it.
TEST_F(MapGridCells, AFarCellIsFoundAndAFarMiningOfThePlayersCounts) {
    map.Build(side, side, Cells(side * side - 1) + "|2");
    EXPECT_EQ(map.web->loadedMap.mapBlocks.size(), static_cast<size_t>(side * side));
    EXPECT_EQ(Object(99, 99), nullptr);
    // A look makes no object; only a lookup does.
    const size_t objects = map.web->Cells().ObjectCount();
    EXPECT_EQ(map.web->Cells().ObjectAt(99, 99), nullptr);
    EXPECT_TRUE(map.web->Cells().Contains(99, 99));
    EXPECT_FALSE(map.web->Cells().Contains(100, 0));
    EXPECT_FALSE(map.web->Cells().Contains(0, side));
    EXPECT_EQ(map.web->Cells().ObjectCount(), objects);
    MapBlock* far = map.web->GetPixelData(99, 99);
    EXPECT_EQ(map.web->Cells().ObjectAt(99, 99), far);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->x, 99);
    EXPECT_EQ(far->y, 99);
    EXPECT_EQ(far->Id(), side * side);
    EXPECT_EQ(far->Object().Name(), "Pixel_9999");
    EXPECT_TRUE(map.Shown(*far, far->layout->fruitsView));
    EXPECT_EQ(Object(99, 99), far);
    EXPECT_EQ(map.web->GetPixelData(100, 0), nullptr);

    // The player's mining on a far cell ends there: its clock runs.
    map.web->minedPixels = {MapWorld::Pixel(98, 98, me, true, false, map.Now() - 61)};
    map.web->UpdateMinedPixelsUI();
    EXPECT_NE(Object(98, 98), nullptr);
    map.Step(3.0);
    EXPECT_EQ(map.Log().Count("runningTime == miningTime >"), 1u);

    // An object destroyed by someone else leaves its cell to be made again.
    map.Cell(0, 0).Object().Destroy();
    map.World().StepFrames(1);
    EXPECT_EQ(map.web->Cells().ObjectAt(0, 0), nullptr);
    ASSERT_NE(map.web->GetPixelData(0, 0), nullptr);
    EXPECT_TRUE(map.web->GetPixelData(0, 0)->Object().ActiveInHierarchy());

    map.Step(6.0);
    EXPECT_EQ(Object(99, 99), nullptr);
    MapBlock* again = map.web->GetPixelData(99, 99);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(map.Shown(*again, again->layout->fruitsView));
}

// The objects left over from a scroll wait hidden for the next cells; when
// something else destroys them, the grid makes new ones instead.
TEST_F(MapGridCells, SpareObjectsDestroyedFromOutsideAreNotReused) {
    // The window around the corner is smaller than in the middle of the map:
    // coming back to it leaves objects over.
    ScrollTo(50, 50);
    map.Step(6.0);
    ScrollTo(0, 0);
    map.Step(6.0);
    std::vector<GameObject*> hidden;
    for (GameObject* child : Content().BuiltChildren())
        if (!child->ActiveSelf())
            hidden.push_back(child);
    ASSERT_FALSE(hidden.empty()) << "the scroll leaves spare objects";
    for (GameObject* spare : hidden)
        spare->Destroy();
    // A lookup in the same frame takes no destroyed object for its cell.
    MapBlock* far = map.web->GetPixelData(99, 99);
    ASSERT_NE(far, nullptr);
    EXPECT_FALSE(far->Object().IsDestroyed());
    EXPECT_EQ(far->x, 99);
    map.World().StepFrames(1);
    ScrollTo(50, 50);
    // Every cell around the view is an object again, each in its place.
    for (int row = 47; row <= 53; ++row)
        for (int column = 47; column <= 53; ++column) {
            const MapBlock* cell = map.web->Cells().ObjectAt(row, column);
            ASSERT_NE(cell, nullptr) << row << "," << column;
            EXPECT_TRUE(cell->Object().ActiveInHierarchy());
            EXPECT_EQ(cell->x, row);
            EXPECT_EQ(cell->y, column);
        }
}

} // namespace
} // namespace pixora
