#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "map/MapDemoTutorial.h"
#include "map/PixelFocusManager.h"
#include "tests/avatars/AvatarWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pixora {
namespace {

Vector2 MaskCentre(AvatarWorld& w) {
    return MapViewManager::GetWidgetWorldPoint(*w.view->MaskTransform);
}

// However the content sits and however it is scaled, a centred cell comes to
// rest 125 units above the mask's centre (40 units left of it with webGL).
TEST(MapView, CentringBringsAnyCellToTheRestPoint) {
    AvatarWorld w;
    w.Build(30, 40, AvatarWorld::Soil(1200));
    struct Case {
        int row, column;
        float zoom;
        bool webGL;
    };
    const Case cases[] = {
        {0, 0, 1.0f, false},  {0, 39, 1.0f, false}, {29, 0, 1.0f, false},  {29, 39, 1.0f, false},
        {0, 20, 1.0f, false}, {15, 0, 1.0f, false}, {15, 20, 0.5f, false}, {29, 39, 2.0f, false},
        {0, 0, 0.5f, true},   {15, 20, 2.0f, true},
    };
    // One world serves the whole table, so each case starts from where the last one left the
    // content, and the cells are reached from different places.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) + " x" + std::to_string(c.zoom));
        w.view->webGL = c.webGL;
        w.view->mContent->Transform().SetLocalScale({c.zoom, c.zoom});
        GameObject& cell = w.web->GetPixelData(c.row, c.column)->Object();
        // true snaps the content, so the cell can be measured with no frame in between; the
        // duration is still stored in animTime. Afterwards nothing is left to travel sideways,
        // hence the offset of 0 at the end.
        w.view->CenterOnItem(cell, true, 0.25f);
        EXPECT_EQ(w.view->animTime, 0.25f);
        Vector2 offset = MapViewManager::GetWidgetWorldPoint(cell) - MaskCentre(w);
        EXPECT_NEAR(offset.x, c.webGL ? -40.0f : 0.0f, 0.01f);
        EXPECT_NEAR(offset.y, c.webGL ? 0.0f : 125.0f, 0.01f);
        EXPECT_NEAR(w.view->CentringOffset(cell).x, 0.0f, 0.01f);
    }
}

TEST(MapView, AScrollViewThatOnlyMovesVerticallyKeepsTheColumn) {
    AvatarWorld w;
    w.Build(30, 40, AvatarWorld::Soil(1200));
    w.view->mScrollRect->horizontal = false;
    GameObject& cell = w.web->GetPixelData(20, 30)->Object();
    // Kept to show at the end that the content has not moved sideways at all: that comparison is
    // exact.
    float x = w.view->mContent->Transform().AnchoredPosition().x;
    EXPECT_EQ(w.view->CentringOffset(cell).x, 0.0f);
    // Not snapped: the content travels for the given time.
    w.view->CenterOnItem(cell, false, 0.5f);
    w.World().StepFrames(1);
    // After one frame the cell must still be over a unit from its rest point, which proves the
    // travel is gradual; the 0.6 seconds below cover its 0.5.
    EXPECT_GT(std::fabs(MapViewManager::GetWidgetWorldPoint(cell).y - MaskCentre(w).y - 125.0f), 1.0f);
    w.Step(0.6);
    EXPECT_NEAR(MapViewManager::GetWidgetWorldPoint(cell).y - MaskCentre(w).y, 125.0f, 0.01f);
    EXPECT_EQ(w.view->mContent->Transform().AnchoredPosition().x, x);
}

TEST(MapView, TheVisibleRectNamesTheCellsUnderTheMask) {
    AvatarWorld w;
    w.Build(30, 40, AvatarWorld::Soil(1200));
    w.view->CenterOnItem(w.web->GetPixelData(15, 20)->Object(), true, 0.0f);
    // Half the width is 270 units or 4.2 cells, so columns 16 to 24 show around column 20. The
    // cell rests 125 units above the centre, which leaves 267 units (4.2 rows) above its middle
    // and 517 (8.1 rows) below: rows 11 to 23. The last two checks leave room for one more cell on
    // each side, 8 + 2 columns and 12 + 2 rows.
    GridLayoutGroup::CellBlock cells = w.view->VisibleCells();
    // 540 x 784 units of 64-unit cells around the centred one.
    EXPECT_LE(cells.firstColumn, 16);
    EXPECT_GE(cells.lastColumn, 24);
    EXPECT_LE(cells.firstRow, 11);
    EXPECT_GE(cells.lastRow, 23);
    EXPECT_LE(cells.lastColumn - cells.firstColumn, 10);
    EXPECT_LE(cells.lastRow - cells.firstRow, 14);
}

// Zooming in the locked view places the avatar again (on the start cell
// before it stands anywhere, then on its own cell); while free scrolling it
// only scales, and the avatars are hidden until the view locks again.
TEST(MapView, ZoomAndFreeScrolling) {
    AvatarWorld w;
    w.Build(30, 40, AvatarWorld::Soil(1200));
    w.web->userPosition.map_pos = AvatarWorld::At(4, 6);
    ScrollView& scroll = *w.view->mScrollRect;
    EXPECT_FALSE(scroll.Enabled()); // locked after the build
    w.Log().Clear();
    w.view->MapZoom(1.5f);
    EXPECT_EQ(w.view->Zoom(), 1.5f);
    EXPECT_EQ(w.Log().Count("start cell is row 4, column 6"), 1u);
    w.Step(1.1);
    w.avatar->MoveBtnCharacter("back");
    w.Step(0.6);
    w.view->MapZoom(1.4f);
    EXPECT_EQ(w.Log().Count("start cell is row"), 1u);
    EXPECT_EQ(w.avatar->currentX, 5);
    GameObject& cell = w.web->GetPixelData(5, 6)->Object();
    w.Step(1.1);
    EXPECT_NEAR(MapViewManager::GetWidgetWorldPoint(cell).y - MaskCentre(w).y, 125.0f, 0.01f);

    GameObject* look = w.World().Find("GameScene/MapArea/Avatar/Look");
    ASSERT_TRUE(w.World().Click("GameScene/MapArea/FreeScrollToggle"));
    EXPECT_TRUE(scroll.Enabled());
    EXPECT_FALSE(look->ActiveSelf());
    w.Log().Clear();
    w.view->ZoomBy(-1);
    EXPECT_NEAR(w.view->Zoom(), 1.3f, 0.001f);
    EXPECT_EQ(w.Log().Count("start cell is row"), 0u);
    for (int i = 0; i < 20; ++i)
        w.view->ZoomBy(-1);
    EXPECT_NEAR(w.view->Zoom(), w.view->minZoom, 0.001f);

    w.view->mContent->Transform().SetAnchoredPosition({-900, 700}); // the player pans away
    ASSERT_TRUE(w.World().Click("GameScene/MapArea/FreeScrollToggle"));
    EXPECT_FALSE(scroll.Enabled());
    w.Step(1.1);
    EXPECT_TRUE(look->ActiveSelf());
    // The pan took the cell far from the view (its object may serve another
    // cell meanwhile): it is asked for again.
    GameObject& back = w.web->GetPixelData(5, 6)->Object();
    EXPECT_NEAR(MapViewManager::GetWidgetWorldPoint(back).y - MaskCentre(w).y, 125.0f, 0.01f);
}

TEST(MapView, TheWheelAndAPinchZoom) {
    AvatarWorld w;
    w.Build(30, 40, AvatarWorld::Soil(1200));
    EventSystem& events = w.World().GetEngine().Events();
    events.Wheel({270, 400}, {0, 1});
    w.World().StepFrames(1);
    EXPECT_NEAR(w.view->Zoom(), 1.1f, 0.001f);
    events.TouchBegin(0, {200, 400});
    events.TouchBegin(1, {300, 400});
    // This frame lets the view see the fingers 100 units apart before they move to 200. Doubling
    // 1.1 would give 2.2, so the 2.0 expected below is where the zoom has to stop.
    w.World().StepFrames(1);
    events.TouchMove(0, {150, 400});
    events.TouchMove(1, {350, 400});
    w.World().StepFrames(1);
    EXPECT_NEAR(w.view->Zoom(), 2.0f, 0.001f); // twice apart, within the range
    events.TouchEnd(0, {150, 400});
    events.TouchEnd(1, {350, 400});
    w.World().StepFrames(2);
    EXPECT_NEAR(w.view->Zoom(), 2.0f, 0.001f);
}

TEST(MapView, TheFocusMarkerFollowsTheMiningReports) {
    AvatarWorld w;
    PixelFocusManager* focus = PixelFocusManager::Existing();
    ASSERT_TRUE(focus);
    // One pointer serves the whole test, across the join too: the marker is switched on and off,
    // not made anew.
    GameObject* marker = focus->mapFocus.Get();
    EXPECT_FALSE(marker->ActiveSelf());
    w.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("3", true, 1, 2))});
    w.web->GetAllData();
    w.Step(0.5);
    EXPECT_TRUE(marker->ActiveSelf());
    EXPECT_TRUE(w.World().IsShown("GameScene/MapArea/FocusButton"));
    EXPECT_EQ(w.avatar->currentX, 1);
    EXPECT_EQ(w.avatar->currentY, 2);
    // A join leaves the pixel on the old map: the focus goes, and comes back
    // with the avatar on the pixel the new map reports.
    w.Server().Script("/map", {ScriptedServer::Json(200, MapWorld::MapJson(5, 3, AvatarWorld::Soil(15), 6))});
    // Scripted before the join and reporting no mining; with the old report still being served,
    // the marker could come back on the new map.
    w.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("3", false))});
    w.web->JoinNewMap(6);
    w.Step(0.5);
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_FALSE(w.World().IsShown("GameScene/MapArea/FocusButton"));
    EXPECT_EQ(w.web->currentMining.Get(), nullptr);
    // The sync loop goes on after the join, and 3.1 seconds are stepped so that its next request
    // falls within them. The marker returns with no further call from the test.
    w.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("3", true, 2, 4))});
    w.Step(3.1);
    EXPECT_TRUE(marker->ActiveSelf());
    EXPECT_EQ(w.avatar->currentX, 2);
    EXPECT_EQ(w.avatar->currentY, 4);
    w.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("3", false))});
    w.Step(3.1);
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_FALSE(w.World().IsShown("GameScene/MapArea/FocusButton"));
}

// The view does not move between a player's taps: a sync that first reports
// the mining pixel on a cell in view waits until the player stops touching;
// a pixel out of view is followed at once. A tap mines the cell the finger
// pressed on even if the grid moved under it before it lifted.
TEST(MapView, TheViewFollowsTheMiningPixelOnlyWhenThePlayerPauses) {
    AvatarWorld w;
    w.Build(30, 30, AvatarWorld::Soil(900));
    w.Place(10, 10);
    w.Server().Script("/mine_pixel", {ScriptedServer::Json(200, R"({"x":12,"y":10,"mining":true})")});
    auto tap = [&w](int row, int column) {
        Vector2 at = MapViewManager::GetWidgetWorldPoint(w.web->GetPixelData(row, column)->Object());
        w.World().PointerDown(at.x, at.y);
        w.World().PointerUp(at.x, at.y);
    };
    const Vector2 rest = w.view->mContent->Transform().AnchoredPosition();
    tap(12, 10);
    w.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("3", true, 12, 10))});
    w.web->SyncData();
    w.Frames(2);
    EXPECT_TRUE(w.web->focused);
    for (int column = 9; column >= 7; --column) {
        w.Step(0.3);
        tap(12, column);
        EXPECT_EQ(w.view->mContent->Transform().AnchoredPosition(), rest) << "tap " << column;
    }
    w.Step(1.0);
    EXPECT_EQ(w.view->mContent->Transform().AnchoredPosition(), rest);
    w.Step(0.6);
    EXPECT_EQ(w.avatar->currentX, 12) << "the player paused: the view goes to the pixel";
    std::vector<std::string> mined;
    for (const ScriptedServer::Received& r : w.Server().Requests())
        if (r.target == "/mine_pixel")
            mined.push_back(r.body.substr(r.body.find("\"x\"")));
    EXPECT_EQ(mined, (std::vector<std::string>{R"("x":12,"y":10})", R"("x":12,"y":9})", R"("x":12,"y":8})",
                                               R"("x":12,"y":7})"}));

    // Out of view: followed at once, whatever the player does.
    w.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("3", false))});
    w.web->SyncData();
    w.Frames(2);
    w.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("3", true, 28, 28))});
    w.World().PointerDown(10, 10);
    w.web->SyncData();
    w.Frames(2);
    EXPECT_EQ(w.avatar->currentX, 28);
    w.World().PointerUp(10, 10);

    // The grid moves between press and lift: the pressed cell is mined.
    w.Step(1.5);
    const Vector2 at = MapViewManager::GetWidgetWorldPoint(w.web->GetPixelData(27, 27)->Object());
    w.World().PointerDown(at.x, at.y);
    w.view->CenterOnItem(w.web->GetPixelData(27, 25)->Object(), true, 0.0f);
    w.World().PointerUp(at.x, at.y);
    w.Frames(2);
    std::string last;
    for (const ScriptedServer::Received& r : w.Server().Requests())
        if (r.target == "/mine_pixel")
            last = r.body;
    EXPECT_NE(last.find(R"("x":27,"y":27)"), std::string::npos) << last;
}

// A map build locks the view; the switch then shows it locked, and the next
// drag over the map mines nothing.
TEST(MapView, TheFreeScrollSwitchShowsTheViewsState) {
    AvatarWorld w;
    w.Build(30, 30, AvatarWorld::Soil(900));
    ASSERT_TRUE(w.World().Click("GameScene/MapArea/FreeScrollToggle"));
    auto* toggle = w.World().Find("GameScene/MapArea/FreeScrollToggle")->GetComponent<Toggle>();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(w.view->FreeScrolling());
    w.Build(30, 30, AvatarWorld::Soil(900));
    w.Frames(1);
    EXPECT_FALSE(w.view->FreeScrolling());
    EXPECT_FALSE(toggle->IsOn());
    w.World().Drag(270, 400, 270, 520);
    w.Step(0.2);
    EXPECT_EQ(w.Server().Count("/mine_pixel"), 0u);
    ASSERT_TRUE(w.World().Click("GameScene/MapArea/FreeScrollToggle"));
    EXPECT_TRUE(w.view->FreeScrolling());
}

constexpr const char* panel = "GameScene/UI/TutorialPanel";
constexpr const char* card = "GameScene/UI/TutorialPanel/Card";

TEST(MapTutorial, PagesThroughFiveAndIsShownOnce) {
    AvatarWorld w(false);
    ASSERT_TRUE(w.World().IsShown(panel));
    std::string c = card;
    EXPECT_EQ(w.World().TextAt(c + "/PageText"), "1/5");
    EXPECT_FALSE(w.World().IsShown(c + "/PrevArrow"));
    for (int page = 2; page <= 5; ++page) {
        ASSERT_TRUE(w.World().Click(c + "/NextButton"));
        EXPECT_EQ(w.World().TextAt(c + "/PageText"), std::to_string(page) + "/5");
        EXPECT_TRUE(w.World().IsShown(c + "/Page" + std::to_string(page)));
        EXPECT_FALSE(w.World().IsShown(c + "/Page" + std::to_string(page - 1)));
    }
    EXPECT_FALSE(w.World().IsShown(c + "/NextButton"));
    EXPECT_FALSE(w.World().IsShown(c + "/NextArrow"));
    EXPECT_FALSE(w.World().IsShown(c + "/SkipButton"));
    EXPECT_TRUE(w.World().IsShown(c + "/CompleteButton"));
    ASSERT_TRUE(w.World().Click(c + "/PrevArrow"));
    EXPECT_EQ(w.World().TextAt(c + "/PageText"), "4/5");
    EXPECT_TRUE(w.World().IsShown(c + "/NextButton"));
    EXPECT_FALSE(w.World().IsShown(c + "/CompleteButton"));
    // Going back from the last page brings NextButton back but not SkipButton: once the end has
    // been reached, skipping is no longer offered.
    EXPECT_FALSE(w.World().IsShown(c + "/SkipButton"));
    ASSERT_TRUE(w.World().Click(c + "/NextArrow"));
    ASSERT_TRUE(w.World().Click(c + "/CompleteButton"));
    EXPECT_FALSE(w.World().IsShown(panel));
    // This stored value outlives the scene, and the reload below relies on it to keep the panel
    // hidden.
    EXPECT_EQ(w.World().EncryptedPrefs().GetInt("MapTutorialPassed"), 1);
    w.Step(2.1);
    EXPECT_EQ(w.World().TextAt("GameScene/UI/Notification/Text"), "Tap on a pixel to start mining!)");

    // The next start of the scene leaves it hidden.
    w.LoadScene("GameScene");
    w.World().StepFrames(2);
    EXPECT_FALSE(w.World().IsShown(panel));
}

TEST(MapTutorial, OnePageOffersOnlyCompleteAndAReturningPlayerContinues) {
    AvatarWorld w(false);
    auto* tutorial = w.World().Root().GetComponentInChildren<MapDemoTutorial>(false);
    ASSERT_TRUE(tutorial);
    // Cuts the tutorial to one page after it was built, so the paging calls are needed to bring
    // the text and buttons up to date. Both must stay on the page, which is the first and the last
    // at once.
    tutorial->demoImages.resize(1);
    tutorial->NextDemoImage();
    tutorial->PreviousDemoImage();
    std::string c = card;
    EXPECT_EQ(w.World().TextAt(c + "/PageText"), "1/1");
    EXPECT_TRUE(w.World().IsShown(c + "/CompleteButton"));
    for (const char* hidden : {"/NextButton", "/NextArrow", "/SkipButton", "/PrevArrow"})
        EXPECT_FALSE(w.World().IsShown(c + hidden)) << hidden;
    // A different key from MapTutorialPassed: it picks the message for a returning player, while
    // the test above, which does not set it, gets the "Tap on a pixel" text.
    w.World().EncryptedPrefs().SetInt("TutorialPassed", 1);
    tutorial->FinishDemoTutorial();
    w.Step(2.1);
    EXPECT_EQ(w.World().TextAt("GameScene/UI/Notification/Text"), "Continue mining!)");
}

} // namespace
} // namespace pixora
