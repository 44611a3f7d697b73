// Two players on one map of the real server, each a headless client: the
// watcher sees the other's dig, taps the other's avatar, and the player who
// mines swipes, pinches and taps along a row; a focus regain right after a
// join keeps the new map.
#include "protocol/records/RecordJson.h"
#include "protocol/records/User.h"
#include "tests/support/ClientRun.h"
#include "tests/support/SeededPlayer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace pixora {
namespace {

// A player whose last stood cell (the newest of a short trail down to it) is (row, column).
SeededPlayer Register(int port, const std::string& name, int row, int column) {
    return SeededPlayer::Register(port, name, {{row + 2, column}, {row + 1, column}, {row, column}});
}

std::string SignIn(const std::string& name) {
    return "click LogScene/RegisterScreen/SwitchButton\n"
           "type LogScene/SignInScreen/UserName " +
           name +
           "\ntype LogScene/SignInScreen/Password password1\n"
           "click LogScene/SignInScreen/SignInButton\n"
           "expect-shown GameScene/UI/TutorialPanel 60\n"
           "click GameScene/UI/TutorialPanel/Card/SkipButton\n";
}

std::string Tail(const std::string& text) {
    return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

// The cells a client asked to mine, in order, as "row,column" (from its
// "MinePixelRequest > x:R y:C" lines).
std::vector<std::string> Mined(const std::string& log) {
    std::vector<std::string> cells;
    const std::string head = "MinePixelRequest > x:";
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        const size_t row = at + head.size();
        const size_t column = log.find(" y:", row);
        const size_t end = log.find_first_not_of("0123456789", column + 3);
        if (column == std::string::npos)
            break;
        cells.push_back(log.substr(row, column - row) + "," + log.substr(column + 3, end - column - 3));
    }
    return cells;
}

void Keep(const std::vector<std::string>& shots) {
    if (const char* keep = std::getenv("PIXORA_KEEP_SHOTS"))
        for (const std::string& shot : shots)
            std::filesystem::copy_file(shot,
                                       std::filesystem::path(keep) / std::filesystem::path(shot).filename(),
                                       std::filesystem::copy_options::overwrite_existing);
}

// The canvas point of the centre of the cell `rows` below and `columns` right
// of the avatar's cell, which the locked view keeps 125 units above the map's
// centre (the map area is 540 x 784 under the top bar; cells are 64 apart).
std::string CellPoint(int rows, int columns) {
    return std::to_string(270 + 64 * columns) + " " + std::to_string(392 + 125 - 64 * rows);
}

TEST(SharedMapScenario, TheWatcherSeesTheDigAndOpensTheProfileTheMinerMinesWhereSheTaps) {
    if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
        GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
    const std::string origin = std::to_string(static_cast<long long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()));
    const std::vector<std::string> clock = {"--time-scale", "10", "--time-origin", origin};
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh(clock)) << server.ReadyLine();
    const SeededPlayer amy = Register(server.Port(), "amy", 20, 20);
    const SeededPlayer ben = Register(server.Port(), "ben", 20, 22);
    ASSERT_GT(amy.id, 0);
    ASSERT_GT(ben.id, 0);
    const std::string A = std::to_string(amy.id);
    const std::string B = std::to_string(ben.id);

    ClientRun miner;
    ClientRun watcher;
    for (ClientRun* c : {&miner, &watcher}) {
        c->SetServer(server.Url());
        c->SetExtraArgs(clock);
    }
    const std::string crowd = (watcher.WorkDir() / "avatar-beside.png").string();
    const std::string profile = (watcher.WorkDir() / "avatar-profile.png").string();
    ClientRun::Outcome watched;
    std::thread watching([&] {
        watched = watcher.Play(SignIn("ben") + "expect-avatar " + A + " 20 20 120\nwait 1\nscreenshot " +
                                   crowd + "\ntap-avatar " + A + "\nexpect-log \"Avatar tapped: user " + A +
                                   "\" 10\nexpect-text amy 20\nwait 1\nscreenshot " + profile +
                                   "\nclick-text Close\n"
                                   // amy digs: the watcher, idle, sees the mining, then the dug cell.
                                   "expect-log \"OTHER IS MINING\" 200\n"
                                   "expect-log \"the map string changed\" 300\nwait 2\nquit\n",
                               240);
    });
    const ClientRun::Outcome mined =
        miner.Play(SignIn("amy") + "expect-avatar " + B + " 20 22 120\nwait 6\n" +
                       // Four quick taps along the row two below the avatar.
                       "tap " + CellPoint(2, -1) + "\nwait 0.5\ntap " + CellPoint(2, 0) + "\nwait 0.5\ntap " +
                       CellPoint(2, 1) + "\nwait 0.5\ntap " + CellPoint(2, 2) +
                       // A swipe and a pinch over the locked map mine nothing.
                       "\nwait 1\ndrag GameScene/MapArea/MapScrollView 0 160\nwait 1\n"
                       "pinch GameScene/MapArea/MapScrollView 160\nwait 90\nquit\n",
                   240);
    watching.join();
    ASSERT_EQ(mined.exitCode, 0) << Tail(mined.err);
    ASSERT_EQ(watched.exitCode, 0) << Tail(watched.err);

    EXPECT_EQ(Mined(mined.err), (std::vector<std::string>{"22,19", "22,20", "22,21", "22,22"}))
        << "the swipe and the pinch mine nothing; each tap mines the cell it landed on";
    EXPECT_TRUE(Mined(watched.err).empty()) << "the tap on the avatar mines nothing";
    Keep({crowd, profile});
}

// A focus regain right after a join validates the player: the client keeps
// the map it joins, and the server records the join as the map is asked for.
TEST(SharedMapScenario, AFocusRegainRightAfterAJoinKeepsTheNewMap) {
    if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
        GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    const SeededPlayer ann = Register(server.Port(), "ann", 10, 10);
    ASSERT_GT(ann.id, 0);
    ClientRun client;
    client.SetServer(server.Url());
    const std::string list = "GameScene/UI/MapsListMenu/Card/List/Content";
    const ClientRun::Outcome outcome = client.Play(
        SignIn("ann") + "ad-stock interstitial off\nexpect-log \"Map Blocks Instatiated: 10000\" 60\n" +
            "expect-log \"Sync Data Json\" 60\nclick GameScene/MapArea/MapsButton\nexpect-text \"Orchard "
            "400\" 20\n" +
            "click " + list + "/Orchard_1_id:2/JoinButton\nfocus lost\nfocus gained\n" +
            "expect-log \"Map Blocks Instatiated: 400\" 60\nexpect-hidden GameScene/UI/PersistentLoading "
            "60\n" +
            "focus lost\nfocus gained\nwait 8\ntap-soil\nwait 3\nquit\n",
        180);
    ASSERT_EQ(outcome.exitCode, 0) << Tail(outcome.err);
    httplib::Client http("127.0.0.1", server.Port());
    auto validated = http.Get("/validate", {{"Authorization", "Bearer " + ann.token}});
    User user;
    ASSERT_TRUE(validated && RecordJson::Read(validated->body, user));
    EXPECT_EQ(user.loc_map_id, 2);
    // Every sync after the join went to the new map.
    const std::string& log = outcome.err;
    const size_t joined = log.find("Map Blocks Instatiated: 400");
    ASSERT_NE(joined, std::string::npos);
    EXPECT_EQ(log.find("\"map_id\": 1", joined), std::string::npos)
        << "a sync answer of map 1 after the join";
    std::vector<std::string> mined = Mined(log.substr(joined));
    ASSERT_EQ(mined.size(), 1u);
}

} // namespace
} // namespace pixora
