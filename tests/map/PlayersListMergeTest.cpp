#include "map/PlayersListMerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace pixora {
namespace {

std::vector<int32_t> Ids(const std::vector<UsersOnMap>& list) {
    std::vector<int32_t> ids;
    for (const UsersOnMap& u : list)
        ids.push_back(u.user_id);
    return ids;
}

// The gone ids leave, the changed players replace or join the held ones, the
// list ends in order of id; gone ids that do not read change nothing.
TEST(PlayersListMerge, GoneLeaveChangedJoinInOrderOfId) {
    struct Case {
        std::string_view left;
        bool merged;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {"", true, {1, 2, 3, 5, 8}},   {"3", true, {1, 2, 5, 8}},   {"1,8,99", true, {2, 3, 5}},
        {"2", true, {1, 2, 3, 5, 8}},  {"4,", false, {1, 3, 8, 2}}, {",4", false, {1, 3, 8, 2}},
        {"1,,3", false, {1, 3, 8, 2}}, {" 1", false, {1, 3, 8, 2}}, {"1;3", false, {1, 3, 8, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        std::vector<UsersOnMap> held = {{1, 5, {}}, {3, 5, {}}, {8, 5, {}}, {2, 5, {}}};
        std::vector<UsersOnMap> changed = {{5, 5, {}}, {2, 5, {{4, 4}}}};
        EXPECT_EQ(PlayersListMerge::Apply(held, std::move(changed), c.left), c.merged);
        EXPECT_EQ(Ids(held), c.ids);
        if (c.merged) {
            auto two =
                std::find_if(held.begin(), held.end(), [](const UsersOnMap& u) { return u.user_id == 2; });
            ASSERT_NE(two, held.end());
            EXPECT_EQ(two->map_pos.size(), 1u) << "the changed entry replaces the held one";
        }
    }
}

} // namespace
} // namespace pixora
