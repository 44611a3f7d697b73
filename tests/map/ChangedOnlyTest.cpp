// The hub against servers with and without the versions that let an answer
// leave out what the client holds: an older server (answers recorded before
// the versions existed) gets exactly the older requests; a newer one gets the
// versions back and may leave the map string out or list only what changed.
#include "tests/map/MapWorld.h"

#include <gtest/gtest.h>

#include <string>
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
