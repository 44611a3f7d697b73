#include "map/MapCellChanges.h"
#include "tests/map/MapWorld.h"

#include <gtest/gtest.h>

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
