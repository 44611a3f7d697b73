#include "tests/support/ClientRun.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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
                                                 "tap-soil\n"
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

// By default the terminal shows warnings, errors and the key lines; the whole
// log, secrets redacted, is in the file under the data directory.
TEST(ClientServerScenarioTest, TerminalShowsKeyLinesAndTheFileHoldsTheWholeLog) {
    if (!ClientRun::BinaryExists()) {
        GTEST_SKIP() << "needs " << ClientRun::Binary();
    }
    ScriptedServer server;
    server.Script("/register", {ScriptedServer::Json(409, R"({"detail":"Name taken"})")});
    ClientRun client;
    client.SetServer(server.BaseUrl());
    client.SetEnvironment("PIXORA_LOG_TERMINAL", "key");
    const ClientRun::Outcome o = client.Play("type @Username quiet1\n"
                                             "type @E-mail quiet1@example.com\n"
                                             "type @Password long-enough-secret\n"
                                             "click LogScene/RegisterScreen/TermsToggle\n"
                                             "click-text Register\n"
                                             "expect-log \"Request: POST\" 10\n"
                                             "expect-text \"Name taken!\" 10\n");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::filesystem::path file = client.DataDir() / "logs" / "pixora.log";
    EXPECT_NE(o.err.find("the whole log is in " + file.string()), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("warning: Error Response: {\"detail\":\"Name taken\"}"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("Request: POST"), std::string::npos) << o.err;
    std::ifstream in(file);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("info: Request: POST " + server.BaseUrl() + "register"), std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("long-enough-secret"), std::string::npos);
}

} // namespace
} // namespace pixora
