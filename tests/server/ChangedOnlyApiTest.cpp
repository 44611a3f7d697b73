// Answers that leave out what the client holds: a sync on an unchanged map
// without its map string, and the mined pixels changed since a version. A
// request of the older form gets every part, as before.
#include "tests/server/PlayFixture.h"

#include <string>
#include <vector>

namespace pixora::server::test {
namespace {

using ChangedOnlyApi = PlayFixture;

std::string SyncWithVersion(int mapId, const std::string& version) {
    return R"({"map_id":)" + std::to_string(mapId) + R"(,"map_x":0,"map_y":0,"map_version":")" + version +
           R"("})";
}

std::string PixelsSince(int mapId, const std::string& since) {
    return R"({"map_id":)" + std::to_string(mapId) + R"(,"since":")" + since + R"("})";
}

TEST_F(ChangedOnlyApi, SyncLeavesOutAnUnchangedMapString) {
    TestPlayer ann = Register("Ann");
    SyncData first = Sync(ann, 1, 0, 0);
    ASSERT_FALSE(first.map_version.empty()) << "the server names the version of every map string";
    EXPECT_FALSE(first.map_unchanged);
    EXPECT_EQ(std::count(first.map_data.begin(), first.map_data.end(), '|'), 100 * 100 - 1);

    Answer held = Post(PathOf(Endpoint::Sync), SyncWithVersion(1, first.map_version), ann.token);
    SyncData same = Read<SyncData>(held);
    EXPECT_TRUE(same.map_unchanged);
    EXPECT_TRUE(same.map_data.empty());
    EXPECT_EQ(same.map_version, first.map_version);
    ASSERT_TRUE(same.user_rewards && same.map_rewards && same.user_position) << "the rest is all there";
    EXPECT_LT(held.body.size(), 1000u);

    // A settled mining empties its cell: the version moves and the string comes again.
    auto [x, y] = CellsWith(1, CellValue::Soil, 1)[0];
    MineOk(ann, x, y);
    clock.Advance(61);
    SyncData changed =
        Read<SyncData>(Post(PathOf(Endpoint::Sync), SyncWithVersion(1, first.map_version), ann.token));
    EXPECT_FALSE(changed.map_unchanged);
    EXPECT_NE(changed.map_version, first.map_version);
    EXPECT_EQ(changed.map_data, Sync(ann, 1, 0, 0).map_data);

    // A version the map never had, or another map's, gets the whole string.
    for (const std::string& other : {std::string("2:0"), std::string("junk"), std::string()}) {
        SyncData full = Read<SyncData>(Post(PathOf(Endpoint::Sync), SyncWithVersion(1, other), ann.token));
        EXPECT_FALSE(full.map_unchanged) << other;
        EXPECT_EQ(full.map_data, changed.map_data) << other;
    }
    // The extended body is read as strictly as the older one.
    EXPECT_EQ(Post(PathOf(Endpoint::Sync), R"({"map_id":1,"map_version":"1:0"})", ann.token).status, 400);
    EXPECT_EQ(
        Post(PathOf(Endpoint::Sync), R"({"map_id":1,"map_x":0,"map_y":0,"map_version":3})", ann.token).status,
        400);
}

std::string SyncWithPlayers(int mapId, int x, const std::string& players) {
    return R"({"map_id":)" + std::to_string(mapId) + R"(,"map_x":)" + std::to_string(x) +
           R"(,"map_y":1,"map_version":"","players_version":")" + players + R"("})";
}

std::vector<int> Ids(const SyncData& sync) {
    std::vector<int> ids;
    for (const UsersOnMap& u : sync.users_on_current_map)
        ids.push_back(u.user_id);
    return ids;
}

// A sync that names the players list it holds gets only the players who
// moved or came since, and the ids of those who left; a list it no longer
// keeps, another map's or none gets every player.
TEST_F(ChangedOnlyApi, SyncListsOnlyThePlayersChangedSinceTheListHeld) {
    TestPlayer ann = Register("Ann"), bob = Register("Bob"), cid = Register("Cid");
    // Servers that share a database read a map's players at most once a
    // second: each look at the list comes a second after the moves it shows.
    auto fresh = [&] { clock.Advance(1.1); };
    Sync(bob, 1, 5, 1);
    Sync(cid, 1, 6, 1);
    fresh();
    SyncData first = Sync(ann, 1, 4, 1);
    ASSERT_FALSE(first.players_version.empty());
    EXPECT_FALSE(first.players_changed_only);
    ASSERT_EQ(first.users_on_current_map.size(), 3u);

    auto since = [&](const std::string& held, int x = 4) {
        return Read<SyncData>(Post(PathOf(Endpoint::Sync), SyncWithPlayers(1, x, held), ann.token));
    };
    SyncData same = since(first.players_version);
    EXPECT_TRUE(same.players_changed_only);
    EXPECT_TRUE(same.users_on_current_map.empty());
    EXPECT_EQ(same.players_left, "");
    EXPECT_EQ(same.players_version, first.players_version) << "the same list, the same version";
    EXPECT_FALSE(same.map_unchanged) << "no map version held: the string comes";

    Sync(bob, 1, 7, 1);
    fresh();
    SyncData moved = since(first.players_version);
    EXPECT_TRUE(moved.players_changed_only);
    EXPECT_EQ(Ids(moved), (std::vector<int>{bob.id}));
    EXPECT_EQ(moved.users_on_current_map[0].map_pos.back().x, 7);
    EXPECT_NE(moved.players_version, first.players_version);

    // Cid goes quiet past the list's time and Ann moves: Ann's entry and Cid's id.
    clock.Advance(301);
    Sync(bob, 1, 7, 1);
    fresh();
    SyncData later = since(moved.players_version, 8);
    EXPECT_TRUE(later.players_changed_only);
    EXPECT_EQ(Ids(later), (std::vector<int>{ann.id}));
    EXPECT_EQ(later.players_left, std::to_string(cid.id));

    for (const std::string& other : {std::string("2:0000000000000000"), std::string("junk")}) {
        SyncData whole = since(other, 8);
        EXPECT_FALSE(whole.players_changed_only) << other;
        EXPECT_EQ(Ids(whole), (std::vector<int>{ann.id, bob.id})) << other;
    }
    // Most players changed: the whole list is no longer than the change.
    Sync(bob, 1, 9, 1);
    fresh();
    SyncData most = since(later.players_version, 9);
    EXPECT_FALSE(most.players_changed_only);
    EXPECT_EQ(most.users_on_current_map.size(), 2u);
    // The extended body is read strictly: all five keys, texts for versions.
    EXPECT_EQ(
        Post(PathOf(Endpoint::Sync), R"({"map_id":1,"map_x":0,"map_y":0,"players_version":"x"})", ann.token)
            .status,
        400);
}

TEST_F(ChangedOnlyApi, MinedPixelsSinceAVersionListOnlyWhatChanged) {
    TestPlayer ann = Register("Ann");
    auto cells = CellsWith(1, CellValue::Soil, 3);
    MineOk(ann, cells[0].first, cells[0].second);
    MineOk(ann, cells[1].first, cells[1].second); // queued behind the first
    clock.Advance(10 * 60);

    Answer all = Post(PathOf(Endpoint::MinedPixels), R"({"map_id":1})", ann.token);
    MinedPixelsOnMap full = Read<MinedPixelsOnMap>(all);
    ASSERT_EQ(full.pixels.size(), 2u);
    EXPECT_TRUE(full.since.empty()) << "an answer to the older request lists every pixel";
    ASSERT_FALSE(full.version.empty());

    Answer again = Post(PathOf(Endpoint::MinedPixels), PixelsSince(1, full.version), ann.token);
    MinedPixelsOnMap nothing = Read<MinedPixelsOnMap>(again);
    EXPECT_EQ(nothing.since, full.version);
    EXPECT_TRUE(nothing.pixels.empty()) << "both minings were settled long before that version";

    // A new mining comes in the next answer since the same version, and again
    // while it runs, whatever version the client moved to.
    MineOk(ann, cells[2].first, cells[2].second);
    MinedPixelsOnMap fresh =
        Read<MinedPixelsOnMap>(Post(PathOf(Endpoint::MinedPixels), PixelsSince(1, full.version), ann.token));
    ASSERT_EQ(fresh.pixels.size(), 1u);
    EXPECT_EQ(fresh.pixels[0].x, cells[2].first);
    EXPECT_TRUE(fresh.pixels[0].mining);
    clock.Advance(30);
    MinedPixelsOnMap running =
        Read<MinedPixelsOnMap>(Post(PathOf(Endpoint::MinedPixels), PixelsSince(1, fresh.version), ann.token));
    ASSERT_EQ(running.pixels.size(), 1u);
    // Once settled it comes once more, with its reward.
    clock.Advance(60);
    MinedPixelsOnMap settled = Read<MinedPixelsOnMap>(
        Post(PathOf(Endpoint::MinedPixels), PixelsSince(1, running.version), ann.token));
    ASSERT_EQ(settled.pixels.size(), 1u);
    EXPECT_FALSE(settled.pixels[0].mining);
    EXPECT_TRUE(settled.pixels[0].content.has_value());

    // A version the server cannot take answers every pixel, saying so.
    std::string future = "1:" + std::to_string(static_cast<long long>((clock.Now() + 3600) * 1000));
    for (const std::string& bad : {std::string("2:1"), std::string("1:x"), std::string("1:-5"), future}) {
        MinedPixelsOnMap whole =
            Read<MinedPixelsOnMap>(Post(PathOf(Endpoint::MinedPixels), PixelsSince(1, bad), ann.token));
        EXPECT_TRUE(whole.since.empty()) << bad;
        EXPECT_EQ(whole.pixels.size(), 3u) << bad;
    }
    EXPECT_EQ(Post(PathOf(Endpoint::MinedPixels), R"({"map_id":1,"since":7})", ann.token).status, 400);
}

} // namespace
} // namespace pixora::server::test
