#include "map/MapCellChanges.h"
#include "engine/Log.h"
#include "protocol/records/MapStringSplit.h"
#include "tests/map/MapWorld.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace pixora {
namespace {

// Only the cells whose value changed are handed on, in index order; cells
// past the shorter list are left alone.
TEST(MapCellChanges, OnlyChangedCellsAreTouched) {
    struct Case {
        std::string next;
        std::vector<int32_t> shown;
        std::vector<std::pair<size_t, int32_t>> touched;
    };
    const Case cases[] = {
        {"1|1|2", {1, 1, 2}, {}},
        {"1|0|2|0", {1, 1, 2, 1}, {{1, 0}, {3, 0}}},
        {"0|0|0|0|0", {1, 1}, {{0, 0}, {1, 0}}},
        {"2", {1, 1, 1}, {{0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        std::vector<int32_t> shown = c.shown;
        std::vector<std::pair<size_t, int32_t>> touched;
        size_t n = MapCellChanges::ApplyString(c.next, shown,
                                               [&](size_t i, int32_t v) { touched.emplace_back(i, v); });
        EXPECT_EQ(touched, c.touched);
        EXPECT_EQ(n, c.touched.size());
        for (const auto& [i, v] : c.touched)
            EXPECT_EQ(shown[i], v);
    }
}

std::string Join(const std::vector<std::string>& pieces) {
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i)
        text += (i ? "|" : "") + pieces[i];
    return text;
}

// Following a string from the one before it, reading only where the two
// differ, ends where splitting the whole new string ends: the same cells
// touched with the same values, and nothing at all when the count of cells
// moved. Strings of single digits with a few longer, negative and faulty
// pieces, edited in one to three places (a piece replaced, added or taken).
TEST(MapCellChanges, FollowingFromTheStringBeforeMatchesAWholeReading) {
    const std::vector<std::string> kinds = {"0", "1", "2", "1", "0", "10", "-3", "x", "", "123"};
    std::mt19937 random(7);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> pieces(1 + pick(round % 3 == 0 ? 600 : 12));
        for (std::string& piece : pieces)
            piece = kinds[pick(pick(4) == 0 ? kinds.size() : 2)];
        const std::string before = Join(pieces);
        for (size_t edits = 1 + pick(3); edits > 0; --edits) {
            const size_t at = pick(pieces.size());
            const size_t what = pick(8);
            if (what == 0)
                pieces.insert(pieces.begin() + static_cast<ptrdiff_t>(at), kinds[pick(kinds.size())]);
            else if (what == 1 && pieces.size() > 1)
                pieces.erase(pieces.begin() + static_cast<ptrdiff_t>(at));
            else
                pieces[at] = kinds[pick(kinds.size())];
        }
        const std::string after = Join(pieces);
        SCOPED_TRACE(before + " -> " + after);

        std::vector<int32_t> shown, next;
        MapStringSplit::Split(before, shown);
        MapStringSplit::Split(after, next);
        std::vector<int32_t> expected = shown;
        std::vector<std::pair<size_t, int32_t>> wanted;
        if (next.size() == shown.size())
            MapCellChanges::Apply(next, expected, [&](size_t i, int32_t v) { wanted.emplace_back(i, v); });

        std::vector<std::pair<size_t, int32_t>> touched;
        ScopedLogCapture quiet;
        MapCellChanges::Followed followed = MapCellChanges::Follow(
            before, after, shown, [&](size_t i, int32_t v) { touched.emplace_back(i, v); }, "test");
        EXPECT_EQ(followed.applied, next.size() == expected.size());
        EXPECT_EQ(touched, wanted);
        EXPECT_EQ(followed.changed, wanted.size());
        EXPECT_EQ(shown, expected);
    }
}

// A faulty piece among the changed ones is reported as a reading of the
// whole string reports it: counted over all cells, named at its own cell.
TEST(MapCellChanges, AFaultyPieceIsReportedOverTheWholeString) {
    std::vector<std::string> pieces(50, "1");
    const std::string before = Join(pieces);
    pieces[3] = "x";
    pieces[40] = "oops";
    std::vector<int32_t> shown;
    MapStringSplit::Split(before, shown);
    ScopedLogCapture capture;
    MapCellChanges::Followed followed = MapCellChanges::Follow(
        before, Join(pieces), shown, [](size_t, int32_t) {}, "sync");
    EXPECT_TRUE(followed.applied);
    EXPECT_EQ(followed.changed, 2u);
    EXPECT_EQ(shown[40], MapStringSplit::badCell);
    ASSERT_EQ(capture.Sink().Lines().size(), 1u);
    EXPECT_EQ(capture.Sink().Lines()[0],
              "Map string of sync: 2 of 50 cells are no integer, first at cell 3 (\"x\")");
}

// A cell far from the view is compact data: it takes the new value, and
// shows it when it becomes an object.
TEST(MapCellChanges, AFarCellShowsTheNewValueWhenItComesNear) {
    MapWorld map;
    std::string data;
    for (int i = 0; i < 200 * 200; ++i)
        data += i ? "|1" : "1";
    map.Build(200, 200, data);
    map.Step(0.1);
    ASSERT_EQ(map.web->loadedMap.mapBlocks[199 * 200 + 199], nullptr);
    std::string next = data;
    next[next.size() - 1] = '0';
    std::string sync = MapWorld::SyncJson("1");
    sync.replace(sync.find("1|1"), 3, next);
    map.Server().Script("/sync", {ScriptedServer::Json(200, sync)});
    map.Step(3.1);
    MapBlock& far = map.Cell(199, 199);
    EXPECT_TRUE(map.Shown(far, far.layout->emptyPixel));
    EXPECT_EQ(far.value, 0);
}

} // namespace
} // namespace pixora
