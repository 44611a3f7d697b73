/*
 * Runs a real server and a headless client against each other and judges the result by the
 * client's log, exit code and screenshots. One player is driven by plain HTTP calls and leaves a
 * pixel being mined; the cell indexes found on the way decide where the second player is
 * registered and which cell the client script watches and taps. The order matters: the server must
 * be up first, and both players must exist before the client signs in. Helpers report failure as a
 * non-empty error string, which the test asserts on before it uses anything else they return.
 */
#include "protocol/records/MapDataJSON.h"
#include "protocol/records/MinePixelBody.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/User.h"
#include "tests/support/ClientRun.h"
#include "tests/support/SeededPlayer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pixora {
namespace {

// A second player, over the API as any client would: registers, reads map 1
// and starts mining its first soil cell in the top-left corner of the map.
struct OtherMiner {
    // Flat position in the map string, row * ySize + column; it also ends the name of the cell's
    // object, as in Pixel_1.
    int cellIndex = -1;
    int ownCell = -1; // another soil cell near the corner, for the player to mine
    int ySize = 0;
    std::string error;
};

OtherMiner MineAsAnotherPlayer(int port) {
    OtherMiner out;
    httplib::Client client("127.0.0.1", port);
    auto reg =
        client.Post("/register", R"({"username":"bob","password":"password1","email":"bob@example.com"})",
                    "application/json");
    User bob;
    if (!reg || reg->status != 200 || !RecordJson::Read(reg->body, bob)) {
        out.error = "register: " + (reg ? reg->body : std::string("no answer"));
        return out;
    }
    httplib::Headers headers = {{"Authorization", "Bearer " + bob.token}};
    auto map = client.Post("/map", headers, R"({"map_id":1})", "application/json");
    MapDataJSON data;
    // A row length below 1 is refused here because the loop and the test divide by it.
    if (!map || map->status != 200 || !RecordJson::Read(map->body, data) || data.y_size < 1) {
        out.error = "map: " + (map ? map->body : std::string("no answer"));
        return out;
    }
    // Soil cells on the first screen, left of the online count.
    size_t at = 0;
    out.ySize = data.y_size;
    // Covers at most the first six rows and stops once both cells are found. With rows of 100
    // cells that are all soil, cellIndex becomes 1 (row 0, column 1) and ownCell 201 (row 2,
    // column 1).
    for (int index = 0; index < data.y_size * 6 && out.ownCell < 0; ++index) {
        size_t end = data.data.find('|', at);
        // The last cell has no '|' after it, so it takes the rest of the string. In "1|0|2", at 2
        // and end 3 give "0", and the next read starts at 4.
        std::string value = data.data.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (value == "1" && index % data.y_size < 5 && index % data.y_size > 0) {
            // The first match is taken by this branch alone, so the two cells can't be the same
            // one.
            if (out.cellIndex < 0)
                out.cellIndex = index;
            else if (out.ownCell < 0 && index / data.y_size >= 2)
                out.ownCell = index;
        }
        // Past the last cell this stays at the string's size, where substr gives an empty value
        // instead of throwing, so a map shorter than six rows just yields no more matches.
        at = end == std::string::npos ? data.data.size() : end + 1;
    }
    // Checking ownCell is enough: it is set only after cellIndex.
    if (out.ownCell < 0) {
        out.error = "no soil cell near the corner";
        return out;
    }
    MinePixelBody body{bob.id, 1, out.cellIndex / data.y_size, out.cellIndex % data.y_size};
    auto mine = client.Post("/mine_pixel", headers, RecordJson::Write(body), "application/json");
    if (!mine || mine->status != 200)
        out.error = "mine: " + (mine ? mine->body : std::string("no answer"));
    return out;
}

// A player registered over the API whose stored positions start on a cell:
// the client places the avatar on the newest of the five (where the player
// last stood).
std::string RegisterStandingAt(int port, const std::string& name, int row, int column) {
    std::vector<std::pair<int, int>> trail;
    // Runs down to the wanted cell, which goes in last: row 2 gives 6, 5, 4, 3, 2.
    for (int step = 0; step < 5; ++step)
        trail.emplace_back(row + 4 - step, column);
    return SeededPlayer::Register(port, name, trail).error;
}

// A player opens the game while another one mines a pixel: the map is
// built whole and the other player's pixel shows the other-is-mining look;
// the player's own tap digs, then counts on the cell.
TEST(MapScenario, LoadsTheMapAndShowsAnotherPlayersMiningPixel) {
    if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
        GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    // Done before the client starts, so the mining is already under way when the client asks for
    // the map.
    OtherMiner bob = MineAsAnotherPlayer(server.Port());
    ASSERT_TRUE(bob.error.empty()) << bob.error;

    const int annRow = bob.ownCell / bob.ySize;
    const int annColumn = bob.ownCell % bob.ySize;
    const std::string seeded = RegisterStandingAt(server.Port(), "ann", annRow, annColumn);
    ASSERT_TRUE(seeded.empty()) << seeded;

    ClientRun client;
    client.SetServer(server.Url());
    const std::string cell = "GameScene/MapArea/MapScrollView/Content/Pixel_" + std::to_string(bob.cellIndex);
    const std::string shot = (client.WorkDir() / "map.png").string();
    const std::string mining = (client.WorkDir() / "mining.png").string();
    // The first screenshot comes before the tap, so it shows the other player's mining without
    // ann's own; the second follows her dig.
    const ClientRun::Outcome outcome = client.Play("click LogScene/RegisterScreen/SwitchButton\n"
                                                   "type LogScene/SignInScreen/UserName ann\n"
                                                   "type LogScene/SignInScreen/Password password1\n"
                                                   "click LogScene/SignInScreen/SignInButton\n"
                                                   "expect-shown GameScene/UI/TutorialPanel 60\n"
                                                   "click GameScene/UI/TutorialPanel/Card/SkipButton\n"
                                                   "expect-log \"Map Blocks Instatiated: 10000\" 60\n"
                                                   "expect-shown " +
                                                   cell +
                                                   "/OtherIsMining 60\n"
                                                   "expect-log \"Sync Data Json\" 60\n"
                                                   "wait 1\n"
                                                   "screenshot " +
                                                   shot +
                                                   "\n"
                                                   "tap-cell " +
                                                   std::to_string(annRow) + " " + std::to_string(annColumn) +
                                                   "\n"
                                                   "expect-log \"Mining Anim: True\" 20\n"
                                                   "wait 6\n"
                                                   "screenshot " +
                                                   mining +
                                                   "\n"
                                                   "quit\n");
    // Only the last 4000 characters of the log are printed; the size check keeps the unsigned
    // subtraction from wrapping on a shorter log.
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.substr(outcome.err.size() > 4000 ? outcome.err.size() - 4000
                                                                                   : 0);
    EXPECT_NE(outcome.err.find("OTHER IS MINING"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_NE(outcome.err.find("MINING | QUEUED"), std::string::npos);
    // The directory named here must already exist, as copy_file doesn't create it and throws on
    // failure; shots of an earlier run are overwritten.
    if (const char* keep = std::getenv("PIXORA_KEEP_SHOTS")) {
        for (const std::string& file : {shot, mining})
            std::filesystem::copy_file(file,
                                       std::filesystem::path(keep) / std::filesystem::path(file).filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
} // namespace pixora
