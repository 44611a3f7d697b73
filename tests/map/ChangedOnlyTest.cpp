// The hub against servers with and without the versions that let an answer
// leave out what the client holds: an older server (answers recorded before
// the versions existed) gets exactly the older requests; a newer one gets the
// versions back and may leave the map string out or list only what changed.
#include "engine/Log.h"
#include "tests/map/MapWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pixora {
namespace {

std::vector<std::string> Bodies(MapWorld& map, const std::string& target) {
    std::vector<std::string> bodies;
    for (const ScriptedServer::Received& r : map.Server().Requests())
        if (r.target == target)
            bodies.push_back(r.body);
    return bodies;
}

std::string Record(int x, int y, int user, bool mining) {
    return "{\"finish\":1.0,\"mining\":" + std::string(mining ? "true" : "false") +
           ",\"queued\":false,\"layer\":1,\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"id\":" + std::to_string(x * 10 + y) + ",\"user_id\":" + std::to_string(user) +
           ",\"map_id\":5,\"content\":null}";
}

// A sync answer of the newer server: the map string's version, the string or
// the word that it is the one held.
ScriptedServer::Answer VersionedSync(const std::string& version, const std::string& data) {
    std::string sync = MapWorld::SyncJson("1");
    sync.replace(sync.find("\"1|1\""), 5, "\"" + data + "\"");
    sync.pop_back();
    sync +=
        ",\"map_version\":\"" + version + "\",\"map_unchanged\":" + (data.empty() ? "true" : "false") + "}";
    return ScriptedServer::Json(200, sync);
}

std::string Player(int id, int x) {
    std::string pos = "{\"x\":" + std::to_string(x) + ",\"y\":1}";
    return "{\"user_id\":" + std::to_string(id) + ",\"map_id\":5,\"map_pos\":[" + pos + "," + pos + "," +
           pos + "," + pos + "," + pos + "]}";
}

// A sync answer that names its players list's version: the whole list, or
// (changedOnly) the players changed since the list held and the ids gone.
ScriptedServer::Answer PlayersSync(const std::string& version, bool changedOnly, const std::string& players,
                                   const std::string& left = "") {
    std::string sync = VersionedSync("5:3", "").body;
    sync.replace(sync.find("\"users_on_current_map\":[]"), 25, "\"users_on_current_map\":[" + players + "]");
    sync.pop_back();
    sync += ",\"players_version\":\"" + version +
            "\",\"players_changed_only\":" + (changedOnly ? "true" : "false") + ",\"players_left\":\"" +
            left + "\"}";
    return ScriptedServer::Json(200, sync);
}

std::vector<std::pair<int, int>> Players(MapWorld& map) {
    std::vector<std::pair<int, int>> players;
    for (const UsersOnMap& u : map.web->usersOnMap)
        players.emplace_back(u.user_id, u.map_pos.back().x);
    return players;
}

// The players list is sent whole once, then only what changed: the hub
// sends the version it holds, merges the change into the players it holds,
// and forgets the version when a change cannot be merged.
TEST(ChangedOnly, PlayersChangedSinceTheListHeldAreMergedIntoIt) {
    MapWorld map;
    map.Server().Script("/sync",
                        {VersionedSync("5:3", "1|0|2|1|1|1"),
                         PlayersSync("5:a", false, Player(1, 1) + "," + Player(2, 2) + "," + Player(3, 3)),
                         PlayersSync("5:b", true, Player(4, 4) + "," + Player(2, 5), "1"),
                         PlayersSync("5:c", true, "", "3,x"), PlayersSync("5:d", false, Player(9, 9))});
    map.web->GetAllData();
    map.Step(0.5);
    auto next = [&] {
        map.web->SyncData();
        map.Step(0.2);
    };
    next();
    EXPECT_EQ(Players(map), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}}));
    next();
    EXPECT_EQ(Players(map), (std::vector<std::pair<int, int>>{{2, 5}, {3, 3}, {4, 4}}));
    {
        ScopedLogCapture capture;
        next();
        EXPECT_EQ(Players(map), (std::vector<std::pair<int, int>>{{2, 5}, {3, 3}, {4, 4}})) << "not merged";
        EXPECT_TRUE(capture.Sink().Contains("a sync listed only the players changed since a list"));
    }
    next();
    EXPECT_EQ(Players(map), (std::vector<std::pair<int, int>>{{9, 9}}));
    std::vector<std::string> syncs = Bodies(map, "/sync");
    ASSERT_GE(syncs.size(), 5u);
    const std::string start = R"({"map_id":5,"map_x":0,"map_y":0,"map_version":"5:3")";
    EXPECT_EQ(syncs[1], start + "}");
    EXPECT_EQ(syncs[2], start + R"(,"players_version":"5:a"})");
    EXPECT_EQ(syncs[3], start + R"(,"players_version":"5:b"})");
    EXPECT_EQ(syncs[4], start + "}") << "a change not merged leaves no version to send";
}

TEST(ChangedOnly, AnOlderServerGetsTheOlderRequestsAndEveryAnswerIsWhole) {
    MapWorld map;
    // Alone on the map: the mined pixels are fetched only when asked for here.
    map.Server().Script("/sync", {ScriptedServer::Json(200, MapWorld::SyncJson("1"))});
    // Recorded from the server before versions: no version in either answer.
    map.Server().Script("/mined_pixels",
                        {ScriptedServer::Json(200, "{\"pixels\":[" + Record(0, 1, 99, false) + "]}"),
                         ScriptedServer::Json(200, "{\"pixels\":[" + Record(1, 1, 99, true) + "]}")});
    map.web->GetAllData();
    map.Step(6.5);
    map.web->GetMinedPixels();
    map.World().StepFrames(3);
    std::vector<std::string> syncs = Bodies(map, "/sync");
    ASSERT_GE(syncs.size(), 2u);
    for (const std::string& body : syncs)
        EXPECT_EQ(body, R"({"map_id":5,"map_x":0,"map_y":0})");
    EXPECT_EQ(Bodies(map, "/mined_pixels"), (std::vector<std::string>{R"({"map_id":5})", R"({"map_id":5})"}));
    EXPECT_EQ(map.web->loadedMap.mapData, "1|1") << "each sync's string is taken";
    // Each answer lists every pixel: the second replaces the first in the counts.
    EXPECT_EQ(map.web->minedTally.Mined(), 1u);
    EXPECT_TRUE(map.Shown(map.Cell(1, 1), map.Cell(1, 1).layout->otherIsMining));
}

TEST(ChangedOnly, ANewerServerGetsItsVersionsBackAndAnswersOnlyWhatChanged) {
    MapWorld map;
    map.Server().Script("/sync", {VersionedSync("5:3", "1|0|2|1|1|1"), VersionedSync("5:3", "")});
    map.Server().Script(
        "/mined_pixels",
        {ScriptedServer::Json(200, "{\"pixels\":[" + Record(0, 1, 99, false) + "],\"version\":\"5:1000\"}"),
         ScriptedServer::Json(200, "{\"pixels\":[" + Record(1, 1, 99, true) +
                                       "],\"version\":\"5:2000\",\"since\":\"5:1000\"}"),
         ScriptedServer::Json(200, "{\"pixels\":[" + Record(1, 2, 7, false) + "],\"version\":\"5:3000\"}")});
    map.web->GetAllData();
    map.Step(6.5);
    std::vector<std::string> syncs = Bodies(map, "/sync");
    ASSERT_GE(syncs.size(), 3u);
    EXPECT_EQ(syncs[0], R"({"map_id":5,"map_x":0,"map_y":0})");
    for (size_t i = 1; i < syncs.size(); ++i)
        EXPECT_EQ(syncs[i], R"({"map_id":5,"map_x":0,"map_y":0,"map_version":"5:3"})");
    EXPECT_EQ(map.web->loadedMap.mapData, "1|0|2|1|1|1") << "an unchanged string is the one held";

    map.web->GetMinedPixels();
    map.World().StepFrames(3);
    EXPECT_EQ(map.web->minedTally.Mined(), 2u) << "what changed adds to what the client holds";
    EXPECT_FALSE(map.Shown(map.Cell(0, 1), map.Cell(0, 1).layout->otherIsMining)) << "kept from the first";
    EXPECT_TRUE(map.Shown(map.Cell(1, 1), map.Cell(1, 1).layout->otherIsMining));
    map.web->GetMinedPixels();
    map.World().StepFrames(3);
    EXPECT_EQ(Bodies(map, "/mined_pixels"),
              (std::vector<std::string>{R"({"map_id":5})", R"({"map_id":5,"since":"5:1000"})",
                                        R"({"map_id":5,"since":"5:2000"})"}));
    // An answer that lists every pixel again starts the counts again.
    EXPECT_EQ(map.web->minedTally.Mined(), 1u);
    EXPECT_EQ(map.web->minedTally.Own(), 1u);

    // A join forgets both versions: the new map's first answers are whole.
    map.web->JoinNewMap(6);
    map.Step(0.5);
    EXPECT_EQ(Bodies(map, "/sync").back(), R"({"map_id":6,"map_x":0,"map_y":0})");
    EXPECT_EQ(Bodies(map, "/mined_pixels").back(), R"({"map_id":6})");
}

} // namespace
} // namespace pixora
