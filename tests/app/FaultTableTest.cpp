// The fault table: the client program, played by script, against servers that
// fail in each way a server can, with the reaction each failure should get.
// Requests are counted on the server's side, so a repeat the game did not ask
// for shows; the scripted server keeps connections alive, as a real one does.
#include "map/WebSystem.h"
#include "protocol/records/MapDataJSON.h"
#include "protocol/records/MapStringSplit.h"
#include "protocol/records/MinePixelData.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncData.h"
#include "protocol/records/User.h"
#include "tests/support/ClientRun.h"
#include "tests/support/ConnectedWorld.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pixora {
namespace {

using Answer = ScriptedServer::Answer;

const std::string registerScript = "type @Username fault1\n"
                                   "type @E-mail fault1@example.com\n"
                                   "type @Password long-enough-secret\n"
                                   "click LogScene/RegisterScreen/TermsToggle\n"
                                   "click-text Register\n";
const std::string panel = "GameScene/UI/ServerErrorPanel";
// A new player first sees the map tutorial over the map.
const std::string skipTutorial = "expect-shown GameScene/UI/TutorialPanel 30\n"
                                 "click GameScene/UI/TutorialPanel/Card/SkipButton\n";

std::string UserJson() {
    return R"({"id":4,"token":"tok-4","username":"fault1","email":"fault1@example.com",)"
           R"("rewards":{"jam":8,"coin_aur":0,"coin_lucky":0,"fruit":10},"loc_map_id":5})";
}

Answer WithReason(int status, std::string reason, std::string body = "") {
    Answer a = ScriptedServer::Json(status, std::move(body));
    a.reason = std::move(reason);
    return a;
}

// A game of one map of four soil cells, answered calmly.
void ScriptGame(ScriptedServer& server) {
    ConnectedWorld::ScriptQuietGame(server);
    server.Script("/register", {ScriptedServer::Json(200, UserJson())});
    server.Script("/validate", {ScriptedServer::Json(200, UserJson())});
    server.Script("/map", {ScriptedServer::Json(200, ConnectedWorld::MapJson(5, 2, 2, "1|1|1|1"))});
    SyncData sync = WebSystem::InitialSyncData();
    sync.map_data = "1|1|1|1";
    sync.user_rewards = UserRewards{8, 0, 0, 10};
    sync.users_online = "1";
    server.Script("/sync", {ScriptedServer::Json(200, RecordJson::Write(sync))});
    server.Script("/jam_timer", {ScriptedServer::Json(200, R"({"timer":"120|0|120"})")});
}

std::string MineAnswer() {
    MinePixelData mining;
    mining.mining = true;
    mining.user_id = 4;
    mining.map_id = 5;
    mining.finish = static_cast<double>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    return RecordJson::Write(mining);
}

struct Fault {
    const char* name;
    std::function<void(ScriptedServer&)> script;
    std::string play; // after the registration
    std::vector<std::pair<std::string, size_t>> counts;
};

TEST(FaultTableTest, EachFaultGetsItsReactionAndNothingIsSentTwice) {
    if (!ClientRun::BinaryExists())
        GTEST_SKIP() << "needs " << ClientRun::Binary();
    const Answer drop = ScriptedServer::Drop();
    Answer slow = ScriptedServer::Json(200, MineAnswer());
    slow.delayMs = 5000;
    const std::vector<Fault> faults = {
        {"server down at start, then back: Retry validates first and the map loads",
         [&](ScriptedServer& s) {
             s.Script("/validate", {drop, drop, drop, drop, ScriptedServer::Json(200, UserJson())});
         },
         "expect-shown " + panel +
             " 60\nexpect-hidden GameScene/MapArea/MapScrollView/Content/Pixel_0\n"
             "click " +
             panel + "/Card/RetryButton\nexpect-log \"Map Blocks Instatiated: 4\" 30\n",
         {{"/validate", 5}, {"/map", 1}}},
        {"500 on the validation: the panel at once, no repeat",
         [](ScriptedServer& s) {
             s.Script("/validate", {ScriptedServer::Json(500, R"({"detail":"db down"})")});
         },
         "expect-shown " + panel + " 30\nwait 10\n",
         {{"/validate", 1}, {"/map", 0}}},
        {"401 with an empty body: signed out",
         [](ScriptedServer& s) { s.Script("/validate", {ScriptedServer::Json(401, "")}); },
         "expect-shown GameScene 30\nexpect-shown LogScene/SignInScreen 30\n",
         {{"/validate", 1}}},
        {"401 with another phrase: signed out",
         [](ScriptedServer& s) {
             s.Script("/validate", {WithReason(401, "Token Expired", R"({"detail":"expired"})")});
         },
         "expect-shown GameScene 30\nexpect-shown LogScene/SignInScreen 30\n",
         {{"/validate", 1}}},
        // A token that ended while playing (a password change elsewhere): no
        // retry helps, so the player signs in again as after a validation
        // (on the sign-in screen: this device has signed in before).
        {"a 401 on the sync while playing: signed out, no more syncs",
         [](ScriptedServer& s) {
             s.Script("/sync", {ScriptedServer::Json(401, R"({"detail":"Not authenticated"})")});
         },
         "expect-log \"Map Blocks Instatiated: 4\" 30\nexpect-shown LogScene/SignInScreen 30\nwait 7\n",
         {{"/sync", 1}}},
        {"a 401 on the map: signed out, not the panel with Retry",
         [](ScriptedServer& s) {
             s.Script("/map", {ScriptedServer::Json(401, R"({"detail":"Not authenticated"})")});
         },
         "expect-shown GameScene 30\nexpect-shown LogScene/SignInScreen 30\nwait 4\n",
         {{"/map", 1}}},
        {"a garbage validation answer: the panel, no crash",
         [](ScriptedServer& s) { s.Script("/validate", {ScriptedServer::Json(200, "<html>oops")}); },
         "expect-shown " + panel + " 30\n",
         {{"/validate", 1}}},
        {"garbage sync answers: the panel after the map loads",
         [](ScriptedServer& s) { s.Script("/sync", {ScriptedServer::Json(200, "{\"users_online\":")}); },
         "expect-log \"Map Blocks Instatiated: 4\" 30\nexpect-shown " + panel + " 30\n",
         {{"/map", 1}}},
        {"a garbage mine answer: a notice, the cell stays soil",
         [](ScriptedServer& s) { s.Script("/mine_pixel", {ScriptedServer::Json(200, "[1,2")}); },
         "expect-log \"Map Blocks Instatiated: 4\" 30\n" + skipTutorial +
             "tap-cell 0 0\nexpect-text ! 10\nwait 5\n",
         {{"/mine_pixel", 1}}},
        {"a mine answer 5 s late: applied when it comes, sent once",
         [&](ScriptedServer& s) { s.Script("/mine_pixel", {slow}); },
         "expect-log \"Map Blocks Instatiated: 4\" 30\n" + skipTutorial +
             "tap-cell 0 0\nexpect-log \"Mining Anim: "
             "True\" 30\n",
         {{"/mine_pixel", 1}}},
        // A keyed request that meets a kept-alive connection closed under it
        // goes again once with its key, on a fresh connection; no more.
        {"a dropped mine: sent again once with its key, then a notice",
         [&](ScriptedServer& s) { s.Script("/mine_pixel", {drop}); },
         "expect-log \"Map Blocks Instatiated: 4\" 30\n" + skipTutorial +
             "tap-cell 0 0\nexpect-text ! 10\nwait 5\n",
         {{"/mine_pixel", 2}}},
        {"a mine dropped once: its repeat starts the mining",
         [&](ScriptedServer& s) {
             s.Script("/mine_pixel", {drop, ScriptedServer::Json(200, MineAnswer())});
         },
         "expect-log \"Map Blocks Instatiated: 4\" 30\n" + skipTutorial +
             "tap-cell 0 0\nexpect-log \"Mining Anim: True\" 30\n",
         {{"/mine_pixel", 2}}},
        {"a dropped player id: sent again once with its key",
         [&](ScriptedServer& s) { s.Script("/player_id", {drop}); },
         "expect-log \"Map Blocks Instatiated: 4\" 30\nwait 3\n",
         {{"/player_id", 2}}},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        ScriptedServer server;
        server.SetKeepAlive(true);
        ScriptGame(server);
        f.script(server);
        ClientRun client;
        client.SetServer(server.BaseUrl());
        const ClientRun::Outcome o = client.Play(registerScript + f.play + "quit\n");
        EXPECT_EQ(o.exitCode, 0) << o.err.substr(o.err.size() > 3000 ? o.err.size() - 3000 : 0);
        for (const auto& [target, count] : f.counts)
            EXPECT_EQ(server.Count(target), count) << target;
        // A state-changing POST carries its key; reads carry none.
        for (const ScriptedServer::Received& r : server.Requests()) {
            const bool keyed = r.headers.count("idempotency-key") > 0;
            EXPECT_EQ(keyed, r.target == "/mine_pixel" || r.target == "/player_id" || r.target == "/register")
                << r.target;
        }
    }
}

// A dropped registration: one request, the message popup, and the button
// usable again.
TEST(FaultTableTest, ADroppedRegistrationIsSentOnceAndCanBeTriedAgain) {
    if (!ClientRun::BinaryExists())
        GTEST_SKIP() << "needs " << ClientRun::Binary();
    ScriptedServer server;
    server.SetKeepAlive(true);
    server.Script("/register", {ScriptedServer::Drop(), ScriptedServer::Json(200, UserJson())});
    ScriptGame(server);
    server.Script("/register", {ScriptedServer::Drop(), ScriptedServer::Json(200, UserJson())});
    ClientRun client;
    client.SetServer(server.BaseUrl());
    const ClientRun::Outcome o = client.Play(registerScript + "expect-text ! 10\nwait 1\n"
                                                              "click-text Ok\nclick-text Register\n"
                                                              "expect-shown GameScene 30\nquit\n");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(server.Count("/register"), 2u);
}

// The cells of map 1, read over the API by a scout account; empty on failure.
std::vector<int32_t> MapCells(int port, int& columns) {
    httplib::Client api("127.0.0.1", port);
    auto reg =
        api.Post("/register", R"({"username":"scout","password":"password1","email":"scout@example.com"})",
                 "application/json");
    User scout;
    if (!reg || reg->status != 200 || !RecordJson::Read(reg->body, scout))
        return {};
    auto map =
        api.Post("/map", {{"Authorization", "Bearer " + scout.token}}, R"({"map_id":1})", "application/json");
    MapDataJSON data;
    if (!map || map->status != 200 || !RecordJson::Read(map->body, data) || data.y_size < 5)
        return {};
    std::vector<int32_t> cells;
    MapStringSplit::Split(data.data, cells);
    columns = data.y_size;
    return cells;
}

// An offset from (row, column), where the map view shows the avatar, to a
// soil cell: soil also with row and column read the other way round, so the
// tap mines whichever way the avatar's cell is counted. Nothing when none is near.
std::optional<std::pair<int, int>> SoilOffset(const std::vector<int32_t>& cells, int columns, int row,
                                              int column) {
    auto soil = [&](int r, int c) {
        const long index = static_cast<long>(r) * columns + c;
        return r >= 0 && c >= 0 && c < columns && index < static_cast<long>(cells.size()) &&
               cells[static_cast<size_t>(index)] == 1;
    };
    for (int distance = 1; distance < 4; ++distance)
        for (int dr = -distance; dr <= distance; ++dr)
            for (int dc = -distance; dc <= distance; ++dc)
                if (soil(row + dr, column + dc) && soil(column + dr, row + dc))
                    return std::pair{dr, dc};
    return std::nullopt;
}

// The real server killed (-9) while the player's pixel is mining, and started
// again on its database 3 s later: the sync failures bring up the
// server-error panel, the mining ends meanwhile (its own fetch fails), the
// first sync that gets through takes the panel down and fetches the mined
// pixels, so the reward shows; the server holds the pixel once.
TEST(FaultTableTest, ServerKilledMidMiningAndRestarted) {
    if (!ClientRun::BinaryExists() || !ServerProcess::BinaryExists())
        GTEST_SKIP() << "needs " << ClientRun::Binary() << " and " << ServerProcess::Binary();
    const std::string origin = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // The wall clock runs ahead of the driver's frames, so a mining that the
    // cell counts as ended has ended on the server too.
    const std::vector<std::string> clock = {"--time-scale", "30", "--time-origin", origin};
    ServerProcess server;
    ASSERT_TRUE(server.StartFreshOnKeptPort(clock)) << server.ReadyLine();
    int columns = 0;
    const std::vector<int32_t> cells = MapCells(server.Port(), columns);
    ASSERT_FALSE(cells.empty());
    const std::vector<std::string> again = server.SamePortArgs(clock);

    ClientRun client;
    client.SetServer(server.Url());
    client.SetExtraArgs(clock);
    // A first start makes the account and shows where the avatar stands.
    const ClientRun::Outcome first = client.Play(
        "type @Username killme\ntype @E-mail killme@example.com\ntype @Password long-enough-secret\n"
        "click LogScene/RegisterScreen/TermsToggle\nclick-text Register\n" +
        skipTutorial + "expect-log \"start cell is row\" 60\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err.substr(first.err.size() > 3000 ? first.err.size() - 3000 : 0);
    int row = 0;
    int column = 0;
    const size_t at = first.err.find("start cell is row ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(first.err.c_str() + at, "start cell is row %d, column %d", &row, &column), 2);
    const std::optional<std::pair<int, int>> offset = SoilOffset(cells, columns, row, column);
    ASSERT_TRUE(offset);

    // Kills the server once the mining runs, and starts it again 3 s later.
    std::atomic<bool> restarted{false};
    std::thread killer([&] {
        const auto file = client.DataDir() / "logs" / "pixora.log";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(file);
            const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (log.find("Mining Anim: True") != std::string::npos) {
                server.Signal(SIGKILL);
                std::this_thread::sleep_for(std::chrono::seconds(3));
                restarted = server.Start(again);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const std::string shot = (client.WorkDir() / "recovered.png").string();
    const ClientRun::Outcome o = client.Play(
        "expect-log \"Map Blocks Instatiated: 10000\" 60\nexpect-log \"start cell is row\" 60\nwait 1\n"
        "tap-cell ~" +
            std::to_string(offset->first) + " ~" + std::to_string(offset->second) +
            "\n"
            "expect-log \"Mining Anim: True\" 60\n"
            "expect-shown " +
            panel +
            " 60\n"
            // While the server is down answers come at once and game time runs
            // far ahead of real time: the waits for the restart are long in game time.
            "expect-hidden " +
            panel +
            " 900\n"
            "expect-log \"CHECK REWARD\" 900\n"
            "screenshot " +
            shot + "\nquit\n",
        240);
    killer.join();
    ASSERT_TRUE(restarted) << server.ReadyLine()
                           << o.err.substr(o.err.size() > 3000 ? o.err.size() - 3000 : 0);
    EXPECT_EQ(o.exitCode, 0) << o.err.substr(o.err.size() > 4000 ? o.err.size() - 4000 : 0);

    // The server holds the pixel once, ended.
    httplib::Client api("127.0.0.1", server.Port());
    auto login = api.Post("/login", R"({"credential":"scout","password":"password1"})", "application/json");
    User scout;
    ASSERT_TRUE(login && RecordJson::Read(login->body, scout));
    auto mined = api.Post("/mined_pixels", {{"Authorization", "Bearer " + scout.token}}, R"({"map_id":1})",
                          "application/json");
    MinedPixelsOnMap pixels;
    ASSERT_TRUE(mined && RecordJson::Read(mined->body, pixels));
    // One tap, one mining: held once, ended, with its reward.
    ASSERT_EQ(pixels.pixels.size(), 1u);
    EXPECT_FALSE(pixels.pixels[0].mining);
    EXPECT_TRUE(pixels.pixels[0].content.has_value());
    if (const char* keep = std::getenv("PIXORA_KEEP_SHOTS"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "recovered.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace
} // namespace pixora
