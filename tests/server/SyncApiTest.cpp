// The periodic sync over real HTTP: position trail, players on the map,
// online count, the current mining pixel and the map state.
#include "tests/server/PlayFixture.h"

#include "protocol/records/User.h"

#include <atomic>
#include <thread>
#include <vector>

namespace pixora::server::test {
namespace {

using SyncApi = PlayFixture;

TEST_F(SyncApi, FirstSyncWithoutPosition) {
    TestPlayer ann = Register("Ann");
    // Coordinates 0, 0 add no step to the trail, so for a new player all five entries still hold
    // the filler -1, -1.
    SyncData sync = Sync(ann, 1, 0, 0);
    ASSERT_TRUE(sync.user_position && sync.user_rewards && sync.map_rewards);
    ASSERT_EQ(sync.user_position->map_pos.size(), 5u);
    for (const UserPosCoordinates& c : sync.user_position->map_pos)
        EXPECT_EQ(c, (UserPosCoordinates{-1, -1}));
    EXPECT_TRUE(sync.users_on_current_map.empty()) << "a player who stands nowhere has no avatar";
    // Ann counts as online from the sync itself, although without a position she is missing from
    // the list of players on the map.
    EXPECT_EQ(sync.users_online, "1");
    EXPECT_EQ(sync.mining_pixel_on_current_map, "false");
    EXPECT_FALSE(sync.mining_pixel.has_value());
    // The cells are joined by '|' with none at the end: the 100 x 100 cells of map 1 give 10000
    // values and 9999 separators.
    EXPECT_EQ(std::count(sync.map_data.begin(), sync.map_data.end(), '|'), 100 * 100 - 1);
    EXPECT_EQ(sync.user_rewards->jam, 8);
    ASSERT_TRUE(sync.map_rewards->coin_aur && sync.map_rewards->coin_lucky);
    EXPECT_GT(sync.map_rewards->coin_aur->defined, 0);
}

TEST_F(SyncApi, TrailKeepsTheNewestAtIndexFour) {
    TestPlayer ann = Register("Ann");
    // The trail holds five steps, oldest first. By the last of these syncs 5,5 has dropped out and
    // the trail runs 5,6 to 9,6.
    const int steps[][2] = {{5, 5}, {5, 6}, {5, 6}, {6, 6}, {7, 6}, {8, 6}, {9, 6}};
    SyncData sync;
    for (const auto& step : steps)
        sync = Sync(ann, 1, step[0], step[1]);
    ASSERT_TRUE(sync.user_position.has_value());
    const auto& trail = sync.user_position->map_pos;
    ASSERT_EQ(trail.size(), 5u);
    // A repeated cell is not a new step.
    EXPECT_EQ(trail[0], (UserPosCoordinates{5, 6}));
    EXPECT_EQ(trail[3], (UserPosCoordinates{8, 6}));
    EXPECT_EQ(trail[4], (UserPosCoordinates{9, 6}));

    // The trail is stored: a restarted server still knows it.
    Stop();
    Start();
    // Syncing at 0, 0 reads the trail without adding to it, so index 4 shows what was stored
    // before the restart.
    SyncData after = Sync(ann, 1, 0, 0);
    ASSERT_TRUE(after.user_position.has_value());
    EXPECT_EQ(after.user_position->map_pos[4], (UserPosCoordinates{9, 6}));
}

TEST_F(SyncApi, ConcurrentStepsAreAllStoredBeforeTheirAnswers) {
    constexpr int players = 12;
    constexpr int steps = 15;
    std::vector<TestPlayer> walkers;
    // All players are registered before the first thread starts. After that the vector is only
    // read, so the threads share it without a lock.
    for (int i = 0; i < players; ++i)
        walkers.push_back(Register("Walker" + std::to_string(i)));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < players; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run. The rest is captured by reference and outlives them, as they are joined below.
        threads.emplace_back([&, i] {
            // Each thread has a client of its own, so the players' requests can overlap instead of
            // queueing on one connection.
            httplib::Client own("127.0.0.1", api->Port());
            httplib::Headers headers{{"Authorization", "Bearer " + walkers[static_cast<size_t>(i)].token}};
            for (int step = 1; step <= steps; ++step) {
                // Each walker keeps to one x and climbs in y: walker 0 goes from 1,1 to 1,15.
                // Starting at 1 avoids 0, 0, which would not count as a step.
                std::string body = R"({"map_id":1,"map_x":)" + std::to_string(i + 1) + R"(,"map_y":)" +
                                   std::to_string(step) + "}";
                // Post returns only with the answer, so one player's steps arrive in order while
                // different players race.
                auto res = own.Post(PathOf(Endpoint::Sync).c_str(), headers, body, "application/json");
                // The result is empty when the transport fails, so it is tested before its status
                // is read.
                if (!res || res->status != 200)
                    ++failures;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // Whatever was answered is in the database: a fresh server knows every last step.
    Stop();
    Start();
    for (int i = 0; i < players; ++i) {
        SyncData after = Sync(walkers[static_cast<size_t>(i)], 1, 0, 0);
        ASSERT_TRUE(after.user_position.has_value());
        EXPECT_EQ(after.user_position->map_pos[4], (UserPosCoordinates{i + 1, steps})) << i;
        // With 15 steps the five kept are y = 11 to 15, so a lost or reordered step among the last
        // ones would show here or at index 4.
        EXPECT_EQ(after.user_position->map_pos[0], (UserPosCoordinates{i + 1, steps - 4})) << i;
    }
}

TEST_F(SyncApi, PlayersOnTheMapAndOnline) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    TestPlayer cid = Register("Cid");
    Sync(ann, 1, 5, 7);
    Sync(cid, 2, 3, 3); // another map
    SyncData seen = Sync(bob, 1, 2, 3);
    // Three players have synced, but the count covers only the requested map, so Cid on map 2 is
    // left out.
    EXPECT_EQ(seen.users_online, "2");
    ASSERT_EQ(seen.users_on_current_map.size(), 2u);
    EXPECT_EQ(seen.users_on_current_map[0].user_id, ann.id);
    ASSERT_EQ(seen.users_on_current_map[0].map_pos.size(), 5u);
    EXPECT_EQ(seen.users_on_current_map[0].map_pos[4], (UserPosCoordinates{5, 7}));
    EXPECT_EQ(seen.users_on_current_map[1].user_id, bob.id) << "the player's own entry is listed too";
    EXPECT_EQ(seen.users_on_current_map[0].username, ann.name);
    EXPECT_EQ(seen.users_on_current_map[1].username, bob.name);

    clock.Advance(11);
    // This sync renews Bob's own sighting, so he is the one player still counted.
    SyncData later = Sync(bob, 1, 2, 3);
    EXPECT_EQ(later.users_online, "1") << "Ann was not seen for more than 10 s";
    EXPECT_EQ(later.users_on_current_map.size(), 2u) << "but still stands on the map";

    // Everyone on a map shares one list: a step or a change of map shows at
    // the next sync of the others, a second or more later (servers sharing a
    // database read the list at most once a second).
    Sync(ann, 1, 5, 8);
    clock.Advance(1);
    SyncData stepped = Sync(bob, 1, 2, 3);
    ASSERT_EQ(stepped.users_on_current_map.size(), 2u);
    EXPECT_EQ(stepped.users_on_current_map[0].map_pos[4], (UserPosCoordinates{5, 8}));
    // The new step pushes the previous one down from index 4 to index 3.
    EXPECT_EQ(stepped.users_on_current_map[0].map_pos[3], (UserPosCoordinates{5, 7}));
    Sync(ann, 2, 4, 4);
    clock.Advance(1);
    SyncData left = Sync(bob, 1, 2, 3);
    ASSERT_EQ(left.users_on_current_map.size(), 1u);
    EXPECT_EQ(left.users_on_current_map[0].user_id, bob.id);
    SyncData there = Sync(cid, 2, 3, 3);
    ASSERT_EQ(there.users_on_current_map.size(), 2u);
    // Ann came to map 2 after Cid yet is listed first, so the order is not that of arrival.
    EXPECT_EQ(there.users_on_current_map[0].user_id, ann.id);
    EXPECT_EQ(there.users_on_current_map[0].map_id, 2);
    EXPECT_EQ(there.users_on_current_map[0].map_pos[4], (UserPosCoordinates{4, 4}));
}

TEST_F(SyncApi, CurrentMiningAndMapMoves) {
    TestPlayer ann = Register("Ann");
    auto [x, y] = CellsWith(1, CellValue::Soil, 1)[0];
    MineOk(ann, x, y);
    SyncData here = Sync(ann, 1, 0, 0);
    EXPECT_EQ(here.mining_pixel_on_current_map, "true");
    ASSERT_TRUE(here.mining_pixel.has_value());
    EXPECT_EQ(here.mining_pixel->x, x);
    EXPECT_EQ(here.mining_pixel->y, y);

    // The mining is still running, but on map 1, so a sync for map 2 does not report it.
    SyncData elsewhere = Sync(ann, 2, 0, 0);
    EXPECT_EQ(elsewhere.mining_pixel_on_current_map, "false");
    EXPECT_EQ(std::count(elsewhere.map_data.begin(), elsewhere.map_data.end(), '|'), 20 * 20 - 1);
    User user = Read<User>(Get(PathOf(Endpoint::Validate), ann.token));
    EXPECT_EQ(user.loc_map_id, 2) << "the synced map becomes the player's map";

    // The test clock jumps 61 s at once, so the mining ends without a real wait.
    clock.Advance(61);
    SyncData after = Sync(ann, 1, 0, 0);
    EXPECT_EQ(after.mining_pixel_on_current_map, "false") << "the mining is over";
    // Cells are stored x by x, 100 to each x, and each takes two characters, its digit and a '|'.
    // Cell 3,4 is number 304 and starts at character 608. This holds only while every value before
    // it is a single digit.
    size_t index = static_cast<size_t>(x * 100 + y) * 2;
    EXPECT_EQ(after.map_data[index], '0') << "and its cell is empty in the map string";
}

TEST_F(SyncApi, OwnMiningsEndedOnAnotherMapAreSettledFirst) {
    // "Last online" is stored rarely here, so the sync below has nothing of
    // its own to write and is answered from a reader.
    Stop();
    // The setting is changed while the server is down, so that Start brings it up with the new
    // value.
    settings.presence.persistEverySeconds = 100000;
    Start();
    TestPlayer ann = Register("Ann");
    Sync(ann, 1, 0, 0);
    UserRewards start = Rewards(ann);
    for (auto [x, y] : CellsWith(2, CellValue::Soil, 5))
        MineOk(ann, x, y, 2);
    // Allows a minute for each of the five minings, plus one second.
    clock.Advance(5 * 60 + 1);
    SyncData synced = Sync(ann, 1, 0, 0);
    ASSERT_TRUE(synced.user_rewards.has_value());
    // Read after the sync, so equal counters mean the sync had already paid out map 2's minings
    // although it asked for map 1.
    UserRewards counters = Rewards(ann);
    EXPECT_EQ(*synced.user_rewards, counters) << "the sync's counters include the rewards of all five";
    EXPECT_NE(counters, start);
}

TEST_F(SyncApi, Refusals) {
    TestPlayer ann = Register("Ann");
    for (int map : {3, 4, 999}) {
        Answer answer = SyncAnswer(ann, map, 0, 0);
        EXPECT_EQ(answer.status, 404) << map;
        EXPECT_EQ(Detail(answer), "Map Not Found");
    }
    // Map 1 has cells 0 to 99 in each direction, so 100 is the first x outside it.
    EXPECT_EQ(SyncAnswer(ann, 1, 100, 5).status, 400);
    EXPECT_EQ(SyncAnswer(ann, 1, 5, -3).status, 400);
    // None of Ann's syncs was accepted, so 1 is still the map she started on.
    EXPECT_EQ(Read<User>(Get(PathOf(Endpoint::Validate), ann.token)).loc_map_id, 1)
        << "a refused sync moves nobody";
}

} // namespace
} // namespace pixora::server::test
