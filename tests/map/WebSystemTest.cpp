/*
 * Checks how the web system turns a map string into a grid of cells and keeps that grid, the sync
 * data and the mined pixels up to date. A test scripts the server's answers for a path, starts
 * requests or lets simulated time run with Step, and then reads cells, log lines and request
 * counts. Scripts have to stand before the request that should get them. Counts and log lines add
 * up over a test, so several checks compare with an earlier count or clear the log first. Log
 * wording is matched too, so a changed message needs its test changed.
 */
#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/ui/Text.h"
#include "protocol/UserDataManager.h"
#include "protocol/records/MapStringSplit.h"
#include "tests/map/MapWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace pixora {
namespace {

constexpr int me = MapWorld::playerId;

// The built cells hang under this object. The path has to exist in the scene, since the result of
// Find is dereferenced at once.
GameObject& Content(MapWorld& map) {
    return *map.World().Find("GameScene/MapArea/MapScrollView/Content");
}

// Build takes columns, then rows, then the string, which is read row by row. A cell's x is its row
// and y its column, so with 3 columns the index is x * 3 + y: cell (1, 2) has index 5 and frame id
// 6.
TEST(WebSystemGrid, CellsTakeTheirFrameIdsAndLooksInMapStringOrder) {
    MapWorld map;
    map.Build(3, 2, "1|0|2|1|1|1");
    struct Expect {
        int x, y;
        const char* look; // "soil", "empty" or "fruit"
    };
    const Expect expected[] = {{0, 0, "soil"}, {0, 1, "empty"}, {0, 2, "fruit"},
                               {1, 0, "soil"}, {1, 1, "soil"},  {1, 2, "soil"}};
    // An assertion rather than an expectation, because the loop below indexes six entries and must
    // not run on a shorter list.
    ASSERT_EQ(map.web->loadedMap.mapBlocks.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        MapBlock& cell = *map.web->loadedMap.mapBlocks[static_cast<size_t>(i)];
        const MapBlockLayout& parts = *cell.layout;
        EXPECT_EQ(cell.x, expected[i].x);
        EXPECT_EQ(cell.y, expected[i].y);
        EXPECT_EQ(cell.index, i);
        EXPECT_EQ(cell.Id(), i + 1);
        EXPECT_EQ(cell.Object().Name(), "Pixel_" + std::to_string(i));
        EXPECT_EQ(map.web->GetPixelData(cell.x, cell.y), &cell);
        std::string look = expected[i].look;
        // Comparing with == tests both directions: the expected look has to be shown and the other
        // two have to be hidden, so a cell with two looks at once fails.
        EXPECT_EQ(map.Shown(cell, parts.blockStates[0]), look == "soil");
        EXPECT_EQ(map.Shown(cell, parts.emptyPixel), look == "empty");
        EXPECT_EQ(map.Shown(cell, parts.fruitsView), look == "fruit");
    }
    EXPECT_EQ(map.web->mapPixelsCount, 6);
    EXPECT_TRUE(map.Log().Contains("Map Blocks Instatiated: 6"));
    // Rows run down the screen and columns to the right: the stand points follow.
    PixelSections first = map.Cell(0, 0).posSections();
    PixelSections right = map.Cell(0, 1).posSections();
    PixelSections below = map.Cell(1, 0).posSections();
    EXPECT_LT(first.TopLeft.x, first.TopRight.x);
    EXPECT_GT(first.TopLeft.y, first.BottomLeft.y);
    // The 0.01 of slack lets neighbouring cells share an edge: the right cell may start just where
    // the first one ends.
    EXPECT_GT(right.TopLeft.x, first.TopRight.x - 0.01f);
    EXPECT_LT(below.TopLeft.y, first.BottomLeft.y + 0.01f);
}

TEST(WebSystemGrid, LookupsOutsideTheGridFindNothing) {
    MapWorld map;
    EXPECT_EQ(map.web->GetPixelData(0, 0), nullptr); // empty grid
    map.Build(3, 2, "1|1|1|1|1|1");
    // Row and column need their own bounds. By index alone, (0, 3) in a grid 3 wide would be 0 * 3
    // + 3 = 3 and would wrongly find cell (1, 0), while (2, 0) gives 6, one past the last cell.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {0, 3}, {2, 0}, {1000000, 5}})
        EXPECT_EQ(map.web->GetPixelData(x, y), nullptr) << x << "," << y;
}

TEST(WebSystemGrid, ARebuildDestroysTheOldCellsBeforeMakingNewOnes) {
    MapWorld map;
    map.Build(2, 2, "1|1|1|1");
    // The Ref reads as null once its cell is destroyed, so the old cell can still be asked about
    // after the rebuild, which a plain pointer would not allow.
    Ref<MapBlock> old = map.web->GetPixelData(1, 1);
    std::vector<size_t> siblingsSeen;
    auto real = map.web->blockTemplate;
    // This template notes how many children the parent has at the moment a new cell is made, the
    // new one included. Were the four old cells still there, the counts would be 5, 6, 7 instead
    // of 1, 2, 3.
    map.web->blockTemplate = Template::Make("Pixel", [&siblingsSeen](GameObject& root) {
        siblingsSeen.push_back(root.Parent()->BuiltChildren().size());
        root.AddComponent<MapBlock>();
    });
    map.Build(3, 1, "1|1|1");
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(siblingsSeen, (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(map.web->loadedMap.mapBlocks.size(), 3u);
    // Cell (1, 1) existed in the 2 by 2 grid but lies outside the new single row, so a lookup must
    // not reach a leftover of the old grid.
    EXPECT_EQ(map.web->GetPixelData(1, 1), nullptr);
    EXPECT_EQ(Content(map).ChildCount(), 3u);
}

// The piece "x7" still takes up its place in the row. Its cell is made without any of the three
// looks, and the "2" after it lands on column 2 as it would have with a good neighbour.
TEST(WebSystemGrid, ABadMapStringPieceLeavesOneCellBlankAndTheBuildGoesOn) {
    MapWorld map;
    map.Build(3, 1, "1|x7|2");
    ASSERT_EQ(map.web->loadedMap.mapBlocks.size(), 3u);
    MapBlock& blank = map.Cell(0, 1);
    EXPECT_FALSE(map.Shown(blank, blank.layout->blockStates[0]));
    EXPECT_FALSE(map.Shown(blank, blank.layout->emptyPixel));
    EXPECT_FALSE(map.Shown(blank, blank.layout->fruitsView));
    EXPECT_TRUE(map.Shown(map.Cell(0, 2), blank.layout->fruitsView));
    // One bad piece gives one warning; the good pieces beside it add none.
    EXPECT_EQ(map.Log().Count("are no integer"), 1u);
}

// A width of 0 is refused before anything is torn down: the two cells of the first build stay,
// although the second string has four pieces.
TEST(WebSystemGrid, MapWithoutColumnsKeepsTheGridShown) {
    MapWorld map;
    map.Build(2, 1, "1|1");
    map.Build(0, 4, "1|1|1|1");
    EXPECT_EQ(map.web->loadedMap.mapBlocks.size(), 2u);
    EXPECT_TRUE(map.Log().Contains("has no usable size"));
}

TEST(WebSystemGrid, MinedRecordsReachTheirCellsInAnswerOrderAndNoneOutside) {
    MapWorld map;
    map.Build(3, 2, "1|1|1|1|1|1");
    // Lets the build's own traffic settle, so that after the clear the log holds just the lines
    // that UpdateMinedPixelsUI causes.
    map.Step(0.2);
    map.Log().Clear();
    map.web->minedPixels = {
        MapWorld::Pixel(1, 2, 99, false),                  // cell 5
        MapWorld::Pixel(0, 1, 99, true),                   // cell 1: other is mining ...
        MapWorld::Pixel(5, 5, 99, true),                   // outside
        MapWorld::Pixel(0, 3, 99, true),                   // a column past the row's end
        MapWorld::Pixel(0, 1, me, false, false, 0, "Jam"), // ... then the player's jam
    };
    map.web->UpdateMinedPixelsUI();
    std::vector<std::string> applied;
    // The cell's label follows "<> " in the log line, hence the skip of 3 characters. Cell (0, 1)
    // is logged as 101 and cell (1, 2) as 112.
    for (const std::string& line : map.Log().Lines()) {
        if (line.find("Successfully Get Mine Pixel REQUEST! >>") != std::string::npos)
            applied.push_back(line.substr(line.find("<> ") + 3));
    }
    // Cells in index order, each cell's records in answer order.
    EXPECT_EQ(applied, (std::vector<std::string>{"101", "101", "112"}));
    // Two records name this cell and the later one wins: the jam overlay is up and the look of the
    // other player's mining is gone again.
    MapBlock& jam = map.Cell(0, 1);
    EXPECT_TRUE(map.Shown(jam, jam.layout->topUpMined[3]));
    EXPECT_FALSE(map.Shown(jam, jam.layout->otherIsMining));
    // Cell (1, 0) is the one to watch here. The record for (0, 3) would land on it if the column
    // were not checked, because both work out to index 3.
    for (auto [x, y] : {std::pair{0, 0}, {0, 2}, {1, 0}, {1, 1}})
        EXPECT_TRUE(map.Shown(map.Cell(x, y), jam.layout->blockStates[0]));
}

TEST(WebSystemGrid, AFailedOrGarbledMinedPixelsAnswerLeavesTheCellsAsTheyAre) {
    MapWorld map;
    map.Build(2, 1, "1|1");
    map.Step(0.2);
    // Puts one record in by hand and applies it, so there is a visible state that the two bad
    // answers below could damage.
    map.web->minedPixels = {MapWorld::Pixel(0, 1, 99, true)};
    map.web->UpdateMinedPixelsUI();
    map.Server().Script("/mined_pixels", {ScriptedServer::Json(500, R"({"detail":"Database busy"})"),
                                          ScriptedServer::Json(200, R"({"pixels":[{"x":"zero"}]})")});
    map.web->GetMinedPixels();
    map.World().StepFrames(2);
    // The server's detail text is shown to the player with an exclamation mark added.
    EXPECT_EQ(map.World().TextAt("GameScene/UI/Notification/Text"), "Database busy!");
    map.web->GetMinedPixels();
    map.World().StepFrames(2);
    // The second answer has status 200 but a word where a number belongs. It has to be dropped
    // whole: an emptied or half-read list would lose the record held since before.
    ASSERT_EQ(map.web->minedPixels.size(), 1u);
    MapBlock& other = map.Cell(0, 1);
    EXPECT_TRUE(map.Shown(other, other.layout->otherIsMining));
    EXPECT_TRUE(map.Shown(map.Cell(0, 0), other.layout->blockStates[0]));
}

TEST(WebSystemLoops, PeriodsAndARestartThatDoesNotDouble) {
    MapWorld map;
    map.web->GetAllData();
    map.Step(0.1);
    EXPECT_EQ(map.Server().Count("/map"), 1u);
    EXPECT_EQ(map.web->loadedMap.mapBlocks.size(), 6u);
    map.web->GetAllData(); // the retry of the error panel: restarts, never adds
    map.Step(0.1);
    EXPECT_EQ(map.Server().Count("/map"), 2u);
    // This ends 59.8 s after the restart, just short of the 60 s period. If the first loop had
    // survived, it would ask at 60.0 s and the restarted one at 60.1 s, which would make 4
    // requests instead of 3 after the next step.
    map.Step(59.7);
    EXPECT_EQ(map.Server().Count("/map"), 2u);
    map.Step(0.3);
    EXPECT_EQ(map.Server().Count("/map"), 3u);
    size_t syncs = map.Server().Count("/sync");
    // Syncs come every 3 s, so 30 s bring ten. A doubled loop would bring twenty.
    map.Step(30.0);
    EXPECT_EQ(map.Server().Count("/sync"), syncs + 10);
    // The retry rebuilt the grid; the loop's own answers do not.
    EXPECT_EQ(map.Log().Count("Map Blocks Instatiated"), 2u);
}

TEST(WebSystemLoops, RenewKeepsTheSplitStringInStepWithTheSync) {
    MapWorld map;
    map.web->GetAllData();
    map.Step(0.2);
    // The scripted sync carries "1|1": the renew loop splits it within 1.8 s.
    map.Step(3.0);
    // The sync stores the raw string in mapData at once, while splitMapResult and onlyMapData
    // follow when the renew loop next comes round. Until then the two can differ, hence the
    // further 1.9 s before they are read.
    EXPECT_EQ(map.web->loadedMap.mapData, "1|1");
    map.Step(1.9);
    EXPECT_EQ(map.web->loadedMap.splitMapResult, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(map.web->loadedMap.onlyMapData, "1|1");
}

// A piece that is no integer makes every split of the string log a warning:
// it shows how often the renew loop split.
TEST(WebSystemLoops, RenewSplitsAChangedMapStringOnceAndSkipsRepeats) {
    MapWorld map;
    // Swaps the map string inside the standard sync answer. The text "1|1" has to occur there,
    // since std::string::replace throws when find has returned npos.
    auto syncWith = [](const std::string& data) {
        std::string sync = MapWorld::SyncJson();
        sync.replace(sync.find("1|1"), 3, data);
        return ScriptedServer::Json(200, sync);
    };
    // One scripted answer serves all the syncs that follow: the last answer of a script is
    // repeated until the path is scripted anew.
    map.Server().Script("/sync", {syncWith("1|x|0")});
    map.web->GetAllData();
    map.Step(0.2);
    map.Step(12.0); // four answers with the same string, six renew steps
    EXPECT_EQ(map.Log().Count("Map string of the renewed map"), 1u);
    // The bad piece keeps its place as badCell. Leaving it out would move the 0 from index 2 to
    // index 1 and shift the later cells.
    EXPECT_EQ(map.web->loadedMap.splitMapResult, (std::vector<int32_t>{1, MapStringSplit::badCell, 0}));
    // A string that differs in one cell of the same length still gets through.
    map.Server().Script("/sync", {syncWith("1|x|2")});
    // Six seconds leave room for a sync, due every 3 s, and for a renew step after it, due every
    // 1.8 s.
    map.Step(6.0);
    EXPECT_EQ(map.Log().Count("Map string of the renewed map"), 2u);
    EXPECT_EQ(map.web->loadedMap.splitMapResult, (std::vector<int32_t>{1, MapStringSplit::badCell, 2}));
    EXPECT_EQ(map.web->loadedMap.onlyMapData, "1|x|2");
    // The next build takes the string the syncs brought.
    map.web->InstantiateMapBlocks();
    // Three pieces now give three cells, where the full map had given six.
    EXPECT_EQ(map.web->loadedMap.mapBlocks.size(), 3u);
    EXPECT_EQ(map.Cell(0, 2).value, 2);
}

TEST(WebSystemLoops, MapNotFoundStopsTheLoopsAndOpensTheMapList) {
    MapWorld map;
    std::vector<std::string> menus;
    // Replaces the hook that opens menus, so the test records the requested names instead of
    // needing the menus themselves.
    map.web->openMenuByName = [&menus](std::string_view menu) { menus.emplace_back(menu); };
    map.web->GetAllData();
    map.Step(0.2);
    // Scripted after the first load has succeeded, so the 404 meets the join and the loops are
    // already running when it comes.
    map.Server().Script("/map", {ScriptedServer::Json(404, R"({"detail":"Map Not Found"})")});
    map.web->JoinNewMap(42);
    map.Step(0.2);
    EXPECT_EQ(menus, (std::vector<std::string>{"MapsListMenu"}));
    EXPECT_EQ(map.World().TextAt("GameScene/UI/Popup/Card/Text"),
              "Map Not Found or disabled, please select another map!");
    // A missing map gets the popup and the map list, not the panel used for other failures, whose
    // retry would only ask for the same map again.
    EXPECT_FALSE(map.World().IsShown("GameScene/UI/ServerErrorPanel"));
    size_t maps = map.Server().Count("/map");
    size_t syncs = map.Server().Count("/sync");
    // Longer than both periods, 60 s for the map and 3 s for the sync, so a loop that was still
    // alive would show in the counts.
    map.Step(70.0);
    EXPECT_EQ(map.Server().Count("/map"), maps);
    EXPECT_EQ(map.Server().Count("/sync"), syncs);
}

TEST(WebSystemLoops, OtherFullMapFailuresShowTheErrorPanelAndTheLoopGoesOn) {
    MapWorld map;
    map.Server().Script("/map", {ScriptedServer::Json(500, R"({"detail":"Oops"})"),
                                 ScriptedServer::Json(200, MapWorld::MapJson(2, 1, "1|1"))});
    map.web->GetAllData();
    map.Step(0.2);
    EXPECT_TRUE(map.World().IsShown("GameScene/UI/ServerErrorPanel"));
    EXPECT_TRUE(map.Log().Contains("Error: {\"detail\":\"Oops\"}"));
    // Nobody presses retry here. The loop's next fetch after 60 s gets the second scripted answer,
    // and that success both hides the panel and builds the two cells.
    map.Step(60.0);
    EXPECT_FALSE(map.World().IsShown("GameScene/UI/ServerErrorPanel"));
    EXPECT_EQ(map.web->loadedMap.mapBlocks.size(), 2u);
}

TEST(WebSystemSync, ASyncAnswerBeforeTheFullMapDoesNotTakeTheBuildAway) {
    MapWorld map;
    map.web->GetAllData();
    map.Step(0.2);
    // The first load has to be finished completely, so that whatever the flag shows at the end
    // belongs to the join.
    ASSERT_FALSE(map.web->rebuildUI);
    map.Server().Script("/map", {ScriptedServer::Json(200, MapWorld::MapJson(2, 2, "0|0|0|0", 6))});
    // Both are answered in the next frame, the sync first.
    map.web->SyncData();
    map.web->JoinNewMap(6);
    // The requests are out but their answers come with the next frames. Clearing now removes the
    // lines of the first grid, and the searches below meet those of the new one.
    map.Log().Clear();
    map.World().StepFrames(2);
    EXPECT_EQ(map.Log().Count("Map Blocks Instatiated: 4"), 1u);
    EXPECT_EQ(map.web->loadedMap.mapBlocks.size(), 4u);
    // The avatar is placed by the new grid's own sync, after the build.
    EXPECT_FALSE(map.web->rebuildUI);
    auto lines = map.Log().Lines();
    auto built = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Map Blocks Instatiated") != std::string::npos;
    });
    auto placed = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("start cell is row") != std::string::npos;
    });
    // An order check alone is not enough: a missing placement line gives end(), and that also
    // counts as later than the build. The check after it closes this gap.
    EXPECT_LT(built, placed);
    EXPECT_NE(placed, lines.end());
    EXPECT_FALSE(map.web->JoinInFlight()) << "the new map is played";
}

TEST(WebSystemSync, AnAnswerMissingARecordChangesNothingHeld) {
    MapWorld map;
    map.web->GetAllData();
    map.Step(3.2);
    // A copy, not a reference, so it keeps the values from before the incomplete answer and can be
    // compared with what is held afterwards.
    auto held = map.web->currSyncData;
    ASSERT_EQ(held.users_online, "3");
    // Both fields present here differ from what is held. If the answer were applied field by
    // field, the online count would read 9 and the map string would change.
    map.Server().Script("/sync", {ScriptedServer::Json(200, R"({"users_online":"9","map_data":"0|0"})")});
    map.Log().Clear();
    map.web->SyncData();
    map.World().StepFrames(2);
    EXPECT_EQ(map.web->currSyncData, held);
    EXPECT_EQ(map.web->loadedMap.mapData, "1|1");
    EXPECT_EQ(map.World().TextAt("GameScene/MapArea/OnlineUsers"), "Online: 3");
    EXPECT_EQ(map.Log().Count("SyncData"), 1u);
}

TEST(WebSystemSync, FocusOnTheMiningPixelOnceUntilItLeavesTheMap) {
    MapWorld map;
    map.web->GetAllData();
    map.Step(0.2);
    map.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("3", true, 1, 2))});
    map.Step(3.0);
    EXPECT_TRUE(map.web->focused);
    EXPECT_EQ(map.web->currentMining.Get(), map.web->GetPixelData(1, 2));
    EXPECT_EQ(map.Log().Count("start cell is row 1, column 2"), 1u);
    // Two more syncs report the same mining. The focus is already taken, so the view is not pulled
    // back to the cell while the player looks elsewhere.
    map.Step(6.0);
    EXPECT_EQ(map.Log().Count("start cell is row 1, column 2"), 1u);
    // A sync without a mining clears the focus and the current cell, which is what lets the next
    // mining, at (0, 1), move the view again.
    map.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("3", false))});
    map.Step(3.0);
    EXPECT_FALSE(map.web->focused);
    EXPECT_EQ(map.web->currentMining.Get(), nullptr);
    map.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("3", true, 0, 1))});
    map.Step(3.0);
    EXPECT_TRUE(map.web->focused);
    EXPECT_EQ(map.Log().Count("start cell is row 0, column 1"), 1u);
}

TEST(WebSystemSync, RegainedFocusFetchesTheMinedPixelsWhenSignedIn) {
    MapWorld map;
    map.World().SetFocus(false);
    map.World().SetFocus(true);
    map.Step(0.1);
    EXPECT_EQ(map.Server().Count("/mined_pixels"), 0u); // nobody signed in
    auto* user = GameObject::Create("UserDataManager", &map.World().Root())->AddComponent<UserDataManager>();
    user->signedIn = true;
    // Focus has to be lost before it can be regained, so it is switched off and on again for the
    // second round.
    map.World().SetFocus(false);
    map.World().SetFocus(true);
    map.Step(0.1);
    EXPECT_EQ(map.Server().Count("/mined_pixels"), 1u);
}

TEST(WebSystemSync, MapEditorStateSyncsWithoutTheMap) {
    MapWorld map;
    map.web->mapEditorState = true;
    map.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("12"))});
    map.web->GetAllData();
    map.Step(6.2);
    EXPECT_EQ(map.Server().Count("/map"), 0u);
    // Syncs go out at the start and after 3 s and 6 s, so 6.2 s hold at least three.
    EXPECT_GE(map.Server().Count("/sync"), 3u);
    EXPECT_EQ(map.web->loadedMap.mapData, "");
    EXPECT_EQ(map.World().TextAt("GameScene/MapArea/OnlineUsers"), "Online: 12");
}

TEST(WebSystemSync, StartPositionUsesAStoredEntryUnlessItIsMinusOneTwice) {
    MapWorld map;
    map.web->loadedMap.mapX_size = 10;
    map.web->loadedMap.mapY_size = 10;
    // The positions come oldest first: the avatar starts where the player last stood.
    map.web->userPosition.map_pos = {{85, 54}, {80, 50}, {70, 48}, {30, 47}, {26, 46}};
    map.web->UserStartPosition();
    EXPECT_TRUE(map.Log().Contains("start cell is row 26, column 46"));
    // The last entry decides. One -1 is not enough to discard it: (-1, 5) is used as it stands,
    // and a random start comes only when both numbers are -1.
    map.web->userPosition.map_pos = {{85, 54}, {80, 50}, {70, 48}, {30, 47}, {-1, 5}};
    map.web->UserStartPosition();
    EXPECT_TRUE(map.Log().Contains("start cell is row -1, column 5"));
    map.web->userPosition.map_pos = {{85, 54}, {80, 50}, {70, 48}, {30, 47}, {-1, -1}};
    for (int i = 0; i < 200; ++i)
        map.web->UserStartPosition();
    // Both start outside the possible rows, so if no line matched, the bounds would stay at 100
    // and -1 and the test would fail.
    int low = 100, high = -1;
    for (const std::string& line : map.Log().Lines()) {
        auto at = line.find("start cell is row ");
        // The log also holds the two earlier starts, at rows 26 and -1, which would spoil the
        // bounds. The "(synced)" mark keeps them out.
        if (at == std::string::npos || line.find("(synced)") == std::string::npos)
            continue;
        // The searched text is 18 characters long, so the number starts right behind it, and stoi
        // stops at the comma.
        int row = std::stoi(line.substr(at + 18));
        low = std::min(low, row);
        high = std::max(high, row);
    }
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 7);
}

} // namespace
} // namespace pixora

namespace pixora {
namespace {

TEST(WebSystemGrid, UntouchedCellsBuildNoneOfTheirHiddenParts) {
    MapWorld map;
    map.Build(3, 2, "1|1|1|0|2|1");
    map.Step(0.5);
    // Soil and dug-out cells are their own image; only the fruit builds its view.
    std::vector<bool> built;
    for (MapBlock* cell : map.web->loadedMap.mapBlocks) {
        bool any = false;
        // Asks whether a lazy child has been built without building it, which looking the part up
        // could do.
        for (uint16_t slot = 0; slot < 3; ++slot)
            any = any || cell->Object().IsLazyChildBuilt(slot);
        built.push_back(any);
    }
    EXPECT_EQ(built, (std::vector<bool>{false, false, false, false, true, false}));
}

// Another player's digs reach an idle watcher by the sync: a cell the map
// string empties shows empty, only the cells that changed are touched, and
// the player's own pixel keeps its reward look. While other players are
// online every sync also fetches the mined pixels, so a mining another
// player starts shows by the next sync; a player alone fetches nothing more.
TEST(WebSystemSync, CellsFollowTheSyncsMapStringAndOtherPlayersMinings) {
    MapWorld map;
    auto syncWith = [](const std::string& online, const std::string& data) {
        std::string sync = MapWorld::SyncJson(online);
        sync.replace(sync.find("1|1"), 3, data);
        return ScriptedServer::Json(200, sync);
    };
    // Scripted before the build, because the standard sync carries just "1|1" and would not match
    // a grid of six cells.
    map.Server().Script("/sync", {syncWith("1", "1|1|1|1|1|1")});
    map.Build(3, 2, "1|1|1|1|1|1");
    map.Step(0.1);
    MapBlock& own = map.Cell(1, 0);
    own.CheckDataAndSetUI(MapWorld::Pixel(1, 0, MapWorld::playerId, false, false, 0, "Jam", 1));
    const auto& parts = *own.layout;
    ASSERT_TRUE(map.Shown(own, parts.topUpMined[3])); // the jam
    const size_t fetches = map.Server().Count("/mined_pixels");
    map.Step(3.0);
    EXPECT_EQ(map.Server().Count("/mined_pixels"), fetches) << "alone on the map";

    // The new string empties index 1 and index 3, cells (0, 1) and (1, 0). Two cells change, but
    // (1, 0) is the player's own with its jam, so the log counts one as shown.
    map.Server().Script("/sync", {syncWith("1", "1|0|1|0|1|1")});
    map.Log().Clear();
    map.Step(3.0);
    EXPECT_TRUE(map.Shown(map.Cell(0, 1), parts.emptyPixel));
    EXPECT_FALSE(map.Shown(map.Cell(0, 1), parts.blockStates[0]));
    EXPECT_FALSE(map.Shown(own, parts.emptyPixel)) << "the own pixel keeps its reward";
    EXPECT_TRUE(map.Log().Contains("the map string changed 2 cells (1 shown"));

    map.Server().Script(
        "/mined_pixels",
        {ScriptedServer::Json(200, "{\"pixels\":[" +
                                       RecordJson::Write(MapWorld::Pixel(1, 2, 99, true, false, map.Now())) +
                                       "]}")});
    map.Server().Script("/sync", {syncWith("2", "1|0|1|0|1|1")});
    // The sync says two players are online and so triggers the fetch of the mined pixels; the
    // extra 0.1 s is for that second answer to arrive.
    map.Step(3.0);
    map.Step(0.1);
    EXPECT_TRUE(map.Shown(map.Cell(1, 2), parts.otherIsMining));
}

// A fruit another player took, pushed by the live stream, turns its cell to
// soil at once; the sync that reports it later has nothing left to change.
TEST(WebSystemSync, APushedFruitShowsAtOnce) {
    MapWorld map;
    auto syncWith = [](const std::string& data) {
        std::string sync = MapWorld::SyncJson("2");
        sync.replace(sync.find("1|1"), 3, data);
        return ScriptedServer::Json(200, sync);
    };
    map.Server().Script("/sync", {syncWith("1|2|1|1|1|1")});
    map.Build(3, 2, "1|2|1|1|1|1");
    map.Step(0.1);
    MapBlock& fruit = map.Cell(0, 1);
    const auto& parts = *fruit.layout;
    ASSERT_EQ(fruit.value, 2);
    ASSERT_FALSE(map.Shown(fruit, parts.blockStates[0]));
    // Feeds the text of a stream event straight in, without a server. The blank line at the end
    // completes the event, so the effect can be checked with no frame in between.
    map.web->liveStream.Feed("event: fruit\ndata: {\"user_id\":99,\"x\":0,\"y\":1,\"value\":1}\n\n");
    EXPECT_EQ(fruit.value, 1);
    EXPECT_TRUE(map.Shown(fruit, parts.blockStates[0]));
    map.Server().Script("/sync", {syncWith("1|1|1|1|1|1")});
    map.Log().Clear();
    map.Step(3.0);
    // The push has already set the cell's value to 1, so the sync's string matches what the grid
    // holds and no change is logged.
    EXPECT_FALSE(map.Log().Contains("the map string changed"));
    EXPECT_TRUE(map.Shown(fruit, parts.blockStates[0]));
}

// A stream the server ends on its stop with a "retry:" line comes back after
// that delay rather than the one-second back-off.
TEST(WebSystemSync, AStreamEndedWithARetryHintComesBackAfterIt) {
    MapWorld map;
    // Requests are scripted and counted by the whole target, so the query with the map id belongs
    // to the key.
    const std::string stream = "/map_events?map_id=5";
    map.Server().Script(stream,
                        {ScriptedServer::Json(200, ": the server is stopping; reconnect\nretry: 2500\n\n")});
    map.Build(3, 2, "1|1|1|1|1|1");
    // A stream is not waited for as answers are: the frames go at the
    // pace of the real clock while it arrives and ends.
    auto stepPaced = [&](double seconds) {
        for (double done = 0; done < seconds; done += 0.05) {
            map.Step(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    stepPaced(0.5);
    ASSERT_EQ(map.Server().Count(stream), 1u);
    // Now 2.0 s have passed, more than the one-second back-off but less than the 2500 ms of the
    // hint. After the next 1.5 s the total is 3.5 s and the stream must be back.
    map.Step(1.5);
    EXPECT_EQ(map.Server().Count(stream), 1u) << "the back-off alone would have come back";
    stepPaced(1.5);
    EXPECT_EQ(map.Server().Count(stream), 2u);
}

} // namespace
} // namespace pixora
