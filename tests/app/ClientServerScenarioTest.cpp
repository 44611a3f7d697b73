#include "tests/support/ClientRun.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// The client started as a player starts it, against the real server: a new
// account made on the account screens and a tap on a map cell that starts a
// mining, then a second start of the client on the same data directory goes
// straight to the game with the stored sign-in.
TEST(ClientServerScenarioTest, RegistersThenStartsSignedInOnTheNextRun) {
    if (!ClientRun::BinaryExists() || !ServerProcess::BinaryExists()) {
        GTEST_SKIP() << "needs " << ClientRun::Binary() << " and " << ServerProcess::Binary();
    }
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    ClientRun client;
    client.SetServer(server.Url());

    const ClientRun::Outcome first = client.Play("expect-shown LogScene/RegisterScreen 60\n"
                                                 "type @Username scenario1\n"
                                                 "type @E-mail scenario1@example.com\n"
                                                 "type @Password long-enough-secret\n"
                                                 "click LogScene/RegisterScreen/TermsToggle\n"
                                                 "click-text Register\n"
                                                 "expect-shown GameScene 60\n"
                                                 "expect-text scenario1 60\n"
                                                 "expect-shown GameScene/UI/TutorialPanel 60\n"
                                                 "click GameScene/UI/TutorialPanel/Card/SkipButton\n"
                                                 "expect-log \"start cell is row\" 60\n"
                                                 "wait 1.5\n"
                                                 "tap-cell ~0 ~0\n"
                                                 "expect-log \"MinePixelRequest > x:\" 60\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The password never reaches the log, not even in the request dump.
    EXPECT_EQ(first.err.find("long-enough-secret"), std::string::npos);

    const ClientRun::Outcome second = client.Play("expect-shown GameScene 60\nexpect-text scenario1 60\n");
    EXPECT_EQ(second.exitCode, 0) << second.err;

    // A cell off the screen is not tapped through the map's mask.
    const ClientRun::Outcome offScreen = client.Play("expect-shown GameScene 20\ntap-cell 0 99\n");
    EXPECT_EQ(offScreen.exitCode, 1) << offScreen.err;
    EXPECT_NE(offScreen.err.find("outside the screen or its mask"), std::string::npos) << offScreen.err;
}

// While an answer is on its way the script's clock runs no faster than real
// time, so a timeout in a script means at least that long for the network,
// however fast simulated time runs otherwise.
TEST(ClientServerScenarioTest, ExpectTimeoutsHoldForASlowServer) {
    if (!ClientRun::BinaryExists()) {
        GTEST_SKIP() << "needs " << ClientRun::Binary();
    }
    ScriptedServer server;
    ScriptedServer::Answer slow = ScriptedServer::Json(200, "{}");
    slow.delayMs = 1500;
    server.Script("/register", {slow});
    ClientRun client;
    client.SetServer(server.BaseUrl());
    const ClientRun::Outcome o = client.Play("type @Username slowpoke\n"
                                             "type @E-mail slowpoke@example.com\n"
                                             "type @Password long-enough-secret\n"
                                             "click LogScene/RegisterScreen/TermsToggle\n"
                                             "click-text Register\n"
                                             "expect-log \"register -> HTTP/1.1 200\" 4\n");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(server.Count("/register"), 1u);
}

} // namespace
} // namespace pixora
