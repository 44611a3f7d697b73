// The console's files and its two developer routes.
#include "tests/server/PlayFixture.h"

#include "server/http/ConsoleRoutes.h"
#include "server/http/PlayTally.h"

#include <gtest/gtest.h>

namespace pixora::server::test {
namespace {

// Runs a server with the console's files switched on. The base SetUp goes first with its own start
// held back, then consoleDir is set, then the server starts. The directory is a relative path, so
// the tests must be run from the folder that contains server/console.
class Console : public PlayFixture {
protected:
    Console() { startInSetUp = false; }
    void SetUp() override {
        PlayFixture::SetUp();
        http.consoleDir = "server/console";
        Start();
    }
};

TEST_F(Console, ServesItsOwnFilesAndNothingElse) {
    // Beside a name that does not exist, the refused paths are a climb out of the directory, the
    // same climb percent-encoded, a hidden file and a source file name. Their type is left empty
    // because it is compared only for status 200.
    const struct {
        const char* path;
        int status;
        const char* type;
    } cases[] = {
        {"/console/", 200, "text/html; charset=utf-8"},
        {"/console/index.html", 200, "text/html; charset=utf-8"},
        {"/console/console.js", 200, "text/javascript; charset=utf-8"},
        {"/console/console.css", 200, "text/css; charset=utf-8"},
        {"/console/endpoints.json", 200, "application/json"},
        {"/console/missing.js", 404, ""},
        {"/console/../config/server.toml", 404, ""},
        {"/console/..%2f..%2fconfig%2fserver.toml", 404, ""},
        {"/console/.hidden.js", 404, ""},
        {"/console/ConsoleRoutes.cpp", 404, ""},
    };
    for (const auto& c : cases) {
        Answer answer = Get(c.path);
        EXPECT_EQ(answer.status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(answer.Header("Content-Type"), c.type) << c.path;
            EXPECT_NE(answer.Header("Content-Security-Policy"), "") << c.path;
        }
    }
    // The console gets the server's paths from this file. Comparing an entry with PathOf keeps the
    // two from drifting apart.
    EXPECT_NE(
        Get("/console/endpoints.json").body.find("\"map_events\":\"" + PathOf(Endpoint::MapEvents) + "\""),
        std::string::npos);
}

TEST_F(Console, ItsRoutesAreForDevelopersOnly) {
    TestPlayer player = Register("plain");
    TestPlayer dev = Register("devon", true);
    // This is a body the player route accepts, so a refusal below comes from the token and not
    // from the body.
    const std::string someone = "{\"user_id\":" + std::to_string(player.id) + "}";
    // No token and an unknown token both answer 401, since no one is signed in. A valid token of
    // an ordinary player answers 403.
    for (const char* path : {ConsoleRoutes::mapsPath, ConsoleRoutes::seedPath, ConsoleRoutes::playerPath}) {
        EXPECT_EQ(Post(path, someone).status, 401) << path;
        EXPECT_EQ(Post(path, someone, "not-a-token").status, 401) << path;
        EXPECT_EQ(Post(path, someone, player.token).status, 403) << path;
    }
    Answer seeded = Post(ConsoleRoutes::seedPath, "{}", dev.token);
    EXPECT_EQ(seeded.status, 200);
    EXPECT_EQ(seeded.body, R"({"made":0})") << "a database with maps gets none";
}

TEST_F(Console, MapsShowPlayersCoinsAndMiningsOfTheMinute) {
    TestPlayer dev = Register("devon", true);
    auto soil = CellsWith(1, CellValue::Soil, 2);
    MineOk(dev, soil[0].first, soil[0].second);
    MineOk(dev, soil[1].first, soil[1].second);
    // Reports a position on map 1, where the answer below must show one player online.
    ASSERT_EQ(Post(PathOf(Endpoint::Sync), R"({"map_id":1,"map_x":3,"map_y":4})", dev.token).status, 200);
    Answer maps = Post(ConsoleRoutes::mapsPath, "{}", dev.token);
    ASSERT_EQ(maps.status, 200);
    // The match stops at the opening bracket of the per-minute list, so the older minutes are not
    // spelled out. The next check looks at the end of that list: its last number is 2, followed
    // directly by map 2.
    EXPECT_NE(maps.body.find(
                  R"("id":1,"name":"Meadow","x_size":100,"y_size":100,"state":"open","players_online":1,)"
                  R"("aur_left":500,"lucky_left":2500,"minings_per_minute":[)"),
              std::string::npos)
        << maps.body;
    EXPECT_NE(maps.body.find(",2]},{\"id\":2"), std::string::npos) << "two minings in the minute under way";
    // A map that is not open is still listed, with its state.
    EXPECT_NE(maps.body.find(R"("id":4,"name":"Quarry","x_size":30,"y_size":30,"state":"inactive")"),
              std::string::npos);
}

TEST_F(Console, APlayersMiningsNotYetSettled) {
    TestPlayer dev = Register("devon", true);
    TestPlayer amy = Register("amy");
    auto soil = CellsWith(1, CellValue::Soil, 2);
    MineOk(amy, soil[0].first, soil[0].second);
    MineOk(amy, soil[1].first, soil[1].second);
    Answer minings =
        Post(ConsoleRoutes::playerPath, "{\"user_id\":" + std::to_string(amy.id) + "}", dev.token);
    ASSERT_EQ(minings.status, 200);
    // The whole body is compared, so key order and seconds must match exactly. The second mining
    // waits for the first: 60 seconds until that one ends plus 60 of its own give 120.
    EXPECT_EQ(minings.body, "{\"user_id\":" + std::to_string(amy.id) + ",\"minings\":[{\"map_id\":1,\"x\":" +
                                std::to_string(soil[0].first) + ",\"y\":" + std::to_string(soil[0].second) +
                                ",\"state\":\"running\",\"seconds_left\":60},{\"map_id\":1,\"x\":" +
                                std::to_string(soil[1].first) + ",\"y\":" + std::to_string(soil[1].second) +
                                ",\"state\":\"queued\",\"seconds_left\":120}]}");
    EXPECT_EQ(Post(ConsoleRoutes::playerPath, "{}", dev.token).status, 400) << "the body names a player";
}

TEST(PlayTallyTest, CountsPerMinuteAndForgetsMinutesOlderThanAnHour) {
    PlayTally tally;
    // Rounded down to a full minute: 1,700,000,000 leaves 20 when divided by 60, so start is
    // 1,699,999,980. Without this, start + 1 and start + 59 could fall into different minutes.
    const double start = 1'700'000'000.0 - std::fmod(1'700'000'000.0, 60.0);
    tally.Started(3, start + 1);
    tally.Started(3, start + 59);
    tally.Started(3, start + 60);
    // This id is too high to have minute counts of its own. It shows up only in the total over all
    // maps, checked at the end.
    tally.Started(9999, start);
    // The last element is the minute under way, which holds the mining at start + 60. The one
    // before it holds the minings at start + 1 and start + 59.
    std::vector<uint32_t> now = tally.PerMinute(3, start + 61);
    EXPECT_EQ(now.back(), 1u);
    EXPECT_EQ(now[now.size() - 2], 2u);
    // An hour later the bucket of `start` is used again for its new minute.
    tally.Started(3, start + 3600 + 5);
    // The window now runs from the minute at start + 60 to the one at start + 3600. Its first
    // element is the single mining at start + 60, and the two from the minute of start have
    // dropped out.
    std::vector<uint32_t> later = tally.PerMinute(3, start + 3600 + 6);
    EXPECT_EQ(later.back(), 1u) << "the old minute's two are not counted in";
    EXPECT_EQ(later[later.size() - 2], 0u) << "nothing was started in the minute before";
    EXPECT_EQ(later.front(), 1u) << "the oldest minute shown is the one after start";
    // Totals do not shrink when a minute is forgotten: 3 early minings and 1 an hour later make 4
    // on this map, and the one on map 9999 makes 5 in all.
    EXPECT_EQ(tally.StartedOn(3), 4u);
    EXPECT_EQ(tally.StartedInAll(), 5u) << "a map beyond the tallied ids counts in all";
}

} // namespace
} // namespace pixora::server::test
