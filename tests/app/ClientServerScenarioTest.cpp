#include "tests/support/ClientRun.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// The client started as a player starts it, against the real server: a new
// account made on the account screens, then a second start of the client on
// the same data directory goes straight to the game with the stored sign-in.
TEST(ClientServerScenarioTest, RegistersThenStartsSignedInOnTheNextRun) {
    if (!ClientRun::BinaryExists() || !ServerProcess::BinaryExists()) {
        GTEST_SKIP() << "needs " << ClientRun::Binary() << " and " << ServerProcess::Binary();
    }
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    ClientRun client;
    client.SetServer(server.Url());

    const ClientRun::Outcome first = client.Play("expect-shown LogScene/RegisterScreen 5\n"
                                                 "type @Username scenario1\n"
                                                 "type @E-mail scenario1@example.com\n"
                                                 "type @Password long-enough-secret\n"
                                                 "click LogScene/RegisterScreen/TermsToggle\n"
                                                 "click-text Register\n"
                                                 "expect-shown GameScene 20\n"
                                                 "expect-text scenario1 10\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The password never reaches the log, not even in the request dump.
    EXPECT_EQ(first.err.find("long-enough-secret"), std::string::npos);

    const ClientRun::Outcome second = client.Play("expect-shown GameScene 20\nexpect-text scenario1 10\n");
    EXPECT_EQ(second.exitCode, 0) << second.err;
}

} // namespace
} // namespace pixora
