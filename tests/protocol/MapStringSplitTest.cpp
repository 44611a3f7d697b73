/*
 * Runs MapStringSplit over a table of texts separated by "|" and compares the cells, the number of
 * bad ones and the index of the first, then checks the log line for bad input. A piece that is no
 * strict 32-bit integer still takes up a cell, as badCell, so the cells after it keep their
 * positions.
 */
#include "protocol/records/MapStringSplit.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

constexpr int32_t bad = MapStringSplit::badCell;

TEST(MapStringSplit, PiecesBecomeStrictIntegersInCellOrder) {
    struct Case {
        std::string_view text;
        std::vector<int32_t> cells;
        size_t badCells;
        size_t firstBad;
    };
    // Separators decide the count: "1|2|" has an empty third piece and so a bad cell at index 2,
    // while empty text gives no cells at all.
    const Case cases[] = {
        {"", {}, 0, 0},
        {"1", {1}, 0, 0},
        {"1|0|2|7", {1, 0, 2, 7}, 0, 0},
        {"-1|0012|-0", {-1, 12, 0}, 0, 0},
        {"2147483647|-2147483648", {2147483647, -2147483647 - 1}, 0, 0},
        {"2147483648|1", {bad, 1}, 1, 0},
        {"-2147483649", {bad}, 1, 0},
        {"99999999999999999999999|3", {bad, 3}, 1, 0},
        {"1||2", {1, bad, 2}, 1, 1},
        {"1|2|", {1, 2, bad}, 1, 2},
        {"|", {bad, bad}, 2, 0},
        {"1|+2|3", {1, bad, 3}, 1, 1},
        {"1| 2|3 ", {1, bad, bad}, 2, 1},
        {"1|2a|-|x", {1, bad, bad, bad}, 3, 1},
        {"1.5|1e3", {bad, bad}, 2, 0},
        // Runs of single digits long enough to be read four at a time.
        {"1|2|3|4|5|6|7|8|9|0|1|2", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}, 0, 0},
        {"1|2|3|:|5|6|7|8|9", {1, 2, 3, bad, 5, 6, 7, 8, 9}, 1, 3},
        {"/|1|2|3|4|5|6|7", {bad, 1, 2, 3, 4, 5, 6, 7}, 1, 0},
        {"1|2|3\xFF|4|5|6|7|8", {1, 2, bad, 4, 5, 6, 7, 8}, 1, 2},
        {"1|2|3|4|56|7|8|9|0", {1, 2, 3, 4, 56, 7, 8, 9, 0}, 0, 0},
        {"1|2|3|4;5|6|7|8|9", {1, 2, 3, bad, 6, 7, 8, 9}, 1, 3},
    };
    for (const auto& c : cases) {
        // The stale 42 shows that Split replaces earlier contents and does not append.
        std::vector<int32_t> out{42};
        auto report = MapStringSplit::Split(c.text, out);
        EXPECT_EQ(out, c.cells) << c.text;
        EXPECT_EQ(report.cells, c.cells.size()) << c.text;
        EXPECT_EQ(report.badCells, c.badCells) << c.text;
        if (c.badCells > 0) {
            EXPECT_EQ(report.firstBad, c.firstBad) << c.text;
        }
    }
}

TEST(MapStringSplit, BadPiecesAreReportedInOneLine) {
    ScopedLogCapture capture;
    std::vector<int32_t> out;
    MapStringSplit::SplitAndReport("1|0|2", out, "sync");
    EXPECT_TRUE(capture.Sink().Lines().empty());

    // Pieces 2 and 3 of the five, counted from zero, are bad; only the first is quoted.
    MapStringSplit::SplitAndReport("1|0|oops|x|2", out, "sync");
    ASSERT_EQ(capture.Sink().Lines().size(), 1u);
    EXPECT_EQ(capture.Sink().Lines()[0],
              "Map string of sync: 2 of 5 cells are no integer, first at cell 2 (\"oops\")");
}

} // namespace
} // namespace pixora
