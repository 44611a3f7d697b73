#include "tests/support/ClientRun.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace pixora {
namespace {

// The client program played by script against the real server: a player
// signs in and sees the name and coins in the top bar; with the server gone
// the next start shows the server-error panel after the validation's repeats
// and its retry does not get through; with the server back the next start
// signs in again with the stored token.
TEST(GameSceneScriptTest, SignedInTopBarServerErrorPanelAndRecovery) {
    if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
        GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
    ServerProcess server;
    ASSERT_TRUE(server.StartFreshOnKeptPort()) << server.ReadyLine();
    ASSERT_TRUE(server.AddUser("alice", "correct-horse-9", "alice@example.com"));
    ClientRun client;
    client.SetServer(server.Url());
    // The driver runs simulated frames faster than real time while answers
    // take real time (a password hash on a busy machine): waits for answers
    // get generous timeouts, which cost nothing when the answer is quick.

    ClientRun::Outcome first = client.Play("click LogScene/RegisterScreen/SwitchButton\n"
                                           "type LogScene/SignInScreen/UserName alice\n"
                                           "type LogScene/SignInScreen/Password correct-horse-9\n"
                                           "click LogScene/SignInScreen/SignInButton\n"
                                           "expect-shown GameScene/TopBar 60\n"
                                           "expect-text alice 60\n"
                                           "expect-shown GameScene/TopBar/AurCoins/Value\n"
                                           "expect-shown GameScene/TopBar/LuckyCoins/Value\n"
                                           "expect-text 0.1.0 - 1\n"
                                           "expect-hidden GameScene/TopBar/DevBadge\n"
                                           "expect-hidden GameScene/UI/ServerErrorPanel\n"
                                           "quit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;

    ASSERT_EQ(server.Signal(SIGTERM), 0);
    ClientRun::Outcome offline = client.Play("expect-shown GameScene/TopBar 5\n"
                                             "wait 8.5\n"
                                             "expect-hidden GameScene/UI/ServerErrorPanel\n"
                                             "expect-shown GameScene/UI/ServerErrorPanel 2\n"
                                             "click GameScene/UI/ServerErrorPanel/Card/RetryButton\n"
                                             "wait 1\n"
                                             "expect-shown GameScene/UI/ServerErrorPanel\n"
                                             "quit\n");
    EXPECT_EQ(offline.exitCode, 0) << offline.err;

    ASSERT_TRUE(server.Start(server.SamePortArgs())) << server.ReadyLine();
    ClientRun::Outcome back = client.Play("expect-shown GameScene/TopBar 5\n"
                                          "expect-text alice 60\n"
                                          "expect-hidden GameScene/UI/ServerErrorPanel\n"
                                          "quit\n");
    EXPECT_EQ(back.exitCode, 0) << back.err;
}

} // namespace
} // namespace pixora
