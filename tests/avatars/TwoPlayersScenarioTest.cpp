#include "protocol/records/RecordJson.h"
#include "protocol/records/User.h"
#include "tests/support/ClientRun.h"
#include "tests/support/SeededPlayer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pixora {
namespace {

// A player with five stored positions: the client starts on the newest
// (where the player last stood), which the others see until the client
// reports where it stands.
int RegisterWithTrail(int port, const std::string& name, const std::vector<std::pair<int, int>>& trail) {
    return SeededPlayer::Register(port, name, trail).id;
}

std::string SignIn(const std::string& name) {
    return "click LogScene/RegisterScreen/SwitchButton\n"
           "type LogScene/SignInScreen/UserName " +
           name +
           "\n"
           "type LogScene/SignInScreen/Password password1\n"
           "click LogScene/SignInScreen/SignInButton\n"
           "expect-shown GameScene/UI/TutorialPanel 60\n"
           "click GameScene/UI/TutorialPanel/Card/SkipButton\n";
}

// Two players on map 1 of the real server: A walks three cells to the right
// with the arrow key; B, watching, sees A's avatar arrive on the last cell in
// the first sync answer that lists A there, and that answer's positions of A
// are the cells each of A's steps reported.
TEST(TwoPlayersScenario, BSeesAWalkThreeCells) {
    if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
        GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    const int a = RegisterWithTrail(server.Port(), "amy", {{14, 10}, {13, 10}, {12, 10}, {11, 10}, {10, 10}});
    const int b = RegisterWithTrail(server.Port(), "ben", {{12, 16}, {12, 15}, {12, 14}, {12, 13}, {12, 12}});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const std::string A = std::to_string(a);
    const std::string B = std::to_string(b);

    ClientRun amy;
    ClientRun ben;
    amy.SetServer(server.Url());
    ben.SetServer(server.Url());
    const std::string shot = (ben.WorkDir() / "watching.png").string();
    // B watches until A's avatar stands on A's last cell.
    ClientRun::Outcome watched;
    std::thread watcher([&] {
        watched = ben.Play(SignIn("ben") + "expect-avatar " + A + " 10 13 240\n" + "wait 0.5\nscreenshot " +
                           shot + "\nquit\n");
    });
    // A walks only once B's client reports B's own start cell: B is watching.
    const ClientRun::Outcome walked = amy.Play(
        SignIn("amy") + "expect-log \"start cell is row 10, column 10\" 60\n" + "expect-avatar " + B +
        " 12 12 120\n" + "wait 12\nkey right\nwait 0.6\nkey right\nwait 0.6\nkey right\nwait 12\nquit\n");
    watcher.join();
    ASSERT_EQ(walked.exitCode, 0) << walked.err.substr(walked.err.size() > 3000 ? walked.err.size() - 3000
                                                                                : 0);
    ASSERT_EQ(watched.exitCode, 0) << watched.err.substr(watched.err.size() > 3000 ? watched.err.size() - 3000
                                                                                   : 0);

    // "Avatar of player A on row 10, column 13 at sync answer N; listed there
    // from answer K; positions (x,y) ...".
    const std::string head = "Avatar of player " + A + " on row 10, column 13 at sync answer ";
    const size_t at = watched.out.find(head);
    ASSERT_NE(at, std::string::npos) << watched.out;
    const std::string line =
        watched.out.substr(at + head.size(), watched.out.find('\n', at) - at - head.size());
    const std::string listed = "; listed there from answer ";
    const std::string positions = "; positions";
    ASSERT_NE(line.find(listed), std::string::npos) << line;
    const int drawnAt = std::stoi(line);
    const int listedAt = std::stoi(line.substr(line.find(listed) + listed.size()));
    EXPECT_LE(drawnAt - listedAt, 1) << "drawn " << drawnAt - listedAt
                                     << " answers after the answer that listed it";
    // Each step's sync body carried its cell: the newest three positions are the walk.
    EXPECT_NE(line.find("(10,11) (10,12) (10,13)", line.find(positions)), std::string::npos) << line;
    std::printf("B drew A on the new cell %d sync answer(s) after the answer that listed it there\n",
                drawnAt - listedAt);
    if (const char* keep = std::getenv("PIXORA_KEEP_SHOTS"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "watching.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace
} // namespace pixora
