#include "tests/avatars/AvatarWorld.h"

#include "avatars/NameTag.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextFit.h"
#include "engine/ui/TextMetrics.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

using Player = AvatarWorld::Player;

UsersOnMap Entry(int id, int x, int y) {
    return UsersOnMap{id, 5, AvatarWorld::At(x, y)};
}

// The band is a cross: within R rows of the own row, or within R columns of
// the own column; the player's own entry is left out.
TEST(OtherPlayers, TheRangeBandIsACrossAroundTheOwnCell) {
    AvatarWorld w;
    struct Case {
        int ownRow, ownColumn;
        int x, y, id;
        bool drawn;
    };
    const Case cases[] = {
        {10, 10, 60, 36, 1, true},  // column 26 away
        {10, 10, 40, 40, 1, false}, // 30 rows and 30 columns away
        {5, 30, 50, 10, 1, true},   // 20 columns to the left
        {10, 10, 36, 90, 1, true},  // row at the band's edge
        {10, 10, 37, 37, 1, false}, // one past it both ways
        {10, 10, 10, 10, AvatarWorld::playerId, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        w.avatar->currentX = c.ownRow;
        w.avatar->currentY = c.ownColumn;
        EXPECT_EQ(w.others->IsInView(Entry(c.id, c.x, c.y)), c.drawn);
    }
    EXPECT_TRUE(RealtimeCharacters::IsBetweenRange(3.0f, 5.0f, 3.0f));
    EXPECT_FALSE(RealtimeCharacters::IsBetweenRange(2.9f, 3.0f, 5.0f));
}

TEST(OtherPlayers, EverySyncAnswerRebuildsTheAvatarsOnTheirCells) {
    AvatarWorld w;
    w.Build(30, 30, AvatarWorld::Soil(900));
    w.Place(5, 5);
    w.Sync({{21, AvatarWorld::At(6, 7)},
            {22, AvatarWorld::At(29, 29)},
            {AvatarWorld::playerId, AvatarWorld::At(5, 5)}});
    ASSERT_EQ(w.others->createdUsers.size(), 2u);
    GameObject* first = w.AvatarOf(21);
    ASSERT_TRUE(first);
    MapBlock* cell = w.web->GetPixelData(6, 7);
    EXPECT_EQ(first->Parent(), &cell->Object());
    Vector2 corner = cell->posSections().TopRight;
    EXPECT_NEAR(first->Transform().Position().x, corner.x, 0.01f);
    EXPECT_NEAR(first->Transform().Position().y, corner.y, 0.01f);

    // The same player keeps his avatar; a newcomer takes the one no longer
    // needed; nothing is made anew.
    GameObject* second = w.AvatarOf(22);
    w.Sync({{21, AvatarWorld::At(7, 7)}, {23, AvatarWorld::At(8, 8)}});
    EXPECT_EQ(w.AvatarOf(21), first);
    EXPECT_EQ(first->Parent(), &w.web->GetPixelData(7, 7)->Object());
    EXPECT_EQ(w.AvatarOf(23), second);
    EXPECT_EQ(w.AvatarOf(22), nullptr);
    EXPECT_EQ(w.others->AvatarCount(), 2u);

    // An empty list takes every avatar away.
    w.Sync({});
    EXPECT_TRUE(w.others->createdUsers.empty());
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_FALSE(second->ActiveSelf());
}

TEST(OtherPlayers, ShowAllDrawsEveryEntryTheOwnIncluded) {
    AvatarWorld w;
    w.Build(30, 30, AvatarWorld::Soil(900));
    w.Place(1, 1);
    w.Sync({{21, AvatarWorld::At(29, 28)}, {AvatarWorld::playerId, AvatarWorld::At(1, 1)}});
    EXPECT_TRUE(w.others->createdUsers.empty());
    w.others->maxPixelRange = 2;
    w.others->CreateAllUsers(true);
    EXPECT_EQ(w.others->createdUsers.size(), 2u);
    w.Sync({{21, AvatarWorld::At(29, 28)}});
    EXPECT_EQ(w.others->createdUsers.size(), 1u); // the switch stays on
    w.others->CreateAllUsers(false);
    EXPECT_TRUE(w.others->createdUsers.empty());
}

// An entry that cannot be placed is left out with one line; the others are drawn.
TEST(OtherPlayers, AShortPositionListIsSkippedAndTheRebuildGoesOn) {
    AvatarWorld w;
    w.Build(30, 30, AvatarWorld::Soil(900));
    w.Place(5, 5);
    w.Log().Clear();
    w.Sync({{21, AvatarWorld::At(6, 6)}, {22, {{6, 7}, {6, 8}, {6, 9}}}, {23, AvatarWorld::At(7, 7)}});
    EXPECT_EQ(w.Log().Count("user 22 has 3 positions, fewer than five"), 1u);
    EXPECT_EQ(w.others->createdUsers.size(), 2u);
    EXPECT_TRUE(w.AvatarOf(21));
    EXPECT_TRUE(w.AvatarOf(23));
    // The next syncs rebuild with the same entry: no line again.
    w.Sync({{21, AvatarWorld::At(6, 6)}, {22, {{6, 7}, {6, 8}, {6, 9}}}, {23, AvatarWorld::At(7, 7)}});
    w.others->CreateAllUsers(true);
    EXPECT_EQ(w.Log().Count("fewer than five"), 1u) << "once per player";
}

// A position that names no cell leaves the avatar in the avatars' layer.
TEST(OtherPlayers, APlayerOffTheGridWaitsUnderTheAvatarsLayer) {
    AvatarWorld w;
    w.Build(30, 30, AvatarWorld::Soil(900));
    w.Place(5, 5);
    w.Sync({{21, AvatarWorld::At(5, 40)}});
    GameObject* avatar = w.AvatarOf(21);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->Parent(), w.others->charactersParent.Get());
    // A rebuilt grid takes the avatars on its cells with it; the new grid's
    // first sync answer draws them again.
    w.Sync({{21, AvatarWorld::At(6, 6)}});
    Ref<GameObject> old(w.AvatarOf(21));
    w.Build(30, 30, AvatarWorld::Soil(900));
    EXPECT_FALSE(old);
    ASSERT_TRUE(w.AvatarOf(21));
    EXPECT_EQ(w.AvatarOf(21)->Parent(), &w.web->GetPixelData(6, 6)->Object());
}

// The avatar stands on its cell's corner, over the neighbouring cells: a tap
// on any part of its figure reports the player and mines nothing; a tap
// beside it mines the cell there.
TEST(OtherPlayers, ATapOnAnAvatarReportsThePlayerWhateverCellLiesBeneath) {
    AvatarWorld w;
    w.Build(30, 30, AvatarWorld::Soil(900));
    w.Place(5, 5);
    w.Server().Script("/mine_pixel", {ScriptedServer::Json(200, R"({"x":4,"y":9,"mining":true})")});
    int tapped = 0;
    CharactersManager::instance()->onAvatarTapped = [&tapped](int32_t id) { tapped = id; };
    w.Sync({{21, AvatarWorld::At(5, 8)}});
    const Rect figure = w.AvatarOf(21)->Transform().WorldRect();
    const Vector2 points[] = {
        figure.Center(), {figure.XMin() + 4, figure.YMax() - 4}, {figure.XMax() - 4, figure.YMin() + 4}};
    for (Vector2 p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        tapped = 0;
        w.World().PointerDown(p.x, p.y);
        w.World().PointerUp(p.x, p.y);
        EXPECT_EQ(tapped, 21);
        EXPECT_TRUE(w.Log().Contains("Avatar tapped: user 21"));
    }
    w.Step(0.5);
    EXPECT_EQ(w.Server().Count("/mine_pixel"), 0u);
    const Vector2 beside{figure.XMax() + 12, figure.Center().y};
    w.World().PointerDown(beside.x, beside.y);
    w.World().PointerUp(beside.x, beside.y);
    w.Step(0.5);
    EXPECT_EQ(w.Server().Count("/mine_pixel"), 1u);
}

// Each other player carries his name over his avatar, in a tag of the
// avatar's own that moves with it: a long name is cut, an unknown one shows
// no tag, an avatar taken over by another player takes his name. A tap on the
// tag is a tap on the avatar; zoomed out or in, the tag keeps its size on
// screen.
TEST(OtherPlayers, NameTagsNameThePlayersAndTakeTheAvatarsTaps) {
    AvatarWorld w;
    w.Build(30, 30, AvatarWorld::Soil(900));
    w.Place(5, 5);
    int tapped = 0;
    CharactersManager::instance()->onAvatarTapped = [&tapped](int32_t id) { tapped = id; };
    w.Sync({{21, AvatarWorld::At(5, 8), "Mia"},
            {22, AvatarWorld::At(7, 7), "Maximilian_Oakenshield"},
            {23, AvatarWorld::At(8, 8)}});
    auto tagOf = [&](int id) {
        return w.AvatarOf(id)->GetComponent<RuntimeCharacterControl>()->nameTag.Get();
    };
    NameTag* mia = tagOf(21);
    NameTag* max = tagOf(22);
    ASSERT_TRUE(mia && max && tagOf(23));
    EXPECT_EQ(&mia->Object(), w.AvatarOf(21)->FindChild("NameTag"));
    EXPECT_TRUE(mia->Object().ActiveInHierarchy());
    EXPECT_EQ(mia->Name(), "Mia");
    EXPECT_FALSE(tagOf(23)->Object().ActiveInHierarchy());
    FixedTextMetrics metrics;
    auto fitted = [&](NameTag* tag) {
        const Text& label = *tag->label;
        const Vector2 box = label.Object().Transform().Size();
        return TextFit::Fit(label, label.fontSize, box.x, box.y, metrics);
    };
    EXPECT_FALSE(fitted(mia).cut);
    EXPECT_FALSE(fitted(mia).shrunk);
    EXPECT_TRUE(fitted(max).cut);
    EXPECT_EQ(fitted(max).shown.find("Maximilian"), 0u);
    EXPECT_LT(mia->Object().Transform().Size().x, max->Object().Transform().Size().x);

    const Vector2 onTag = mia->Object().Transform().WorldRect().Center();
    w.World().PointerDown(onTag.x, onTag.y);
    w.World().PointerUp(onTag.x, onTag.y);
    EXPECT_EQ(tapped, 21);
    w.Step(0.5);
    EXPECT_EQ(w.Server().Count("/mine_pixel"), 0u);

    for (float zoom : {0.5f, 2.0f}) {
        w.view->MapZoom(zoom);
        w.World().StepFrames(2);
        ASSERT_NEAR(w.view->Zoom(), zoom, 0.01f);
        EXPECT_NEAR(mia->Object().Transform().WorldRect().width, mia->Object().Transform().Size().x, 0.5f)
            << zoom;
    }

    // Player 24 takes the avatar Maximilian no longer needs, and no name with it.
    w.Sync({{21, AvatarWorld::At(5, 8), "Mia"}, {24, AvatarWorld::At(7, 7)}});
    ASSERT_EQ(tagOf(24), max);
    EXPECT_FALSE(max->Object().ActiveInHierarchy());
}

} // namespace
} // namespace pixora
