/*
 * Plays one scripted client session against a freshly started server, then judges it twice: by the
 * exit code, which carries the script's own expectations, and by searching the client's error
 * output for traces of a jam timer that ran out.
 */
#include "tests/support/ClientRun.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixora {
namespace {

// A new account holds 8 jams: through the sign-in, the first syncs (sent
// before the first rewards answer gives the count) and three minutes of
// play, the jam countdown never shows and no jam is announced.
TEST(JamTimerScenario, ANewAccountAtEightJamsShowsNoCountdown) {
    if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
        GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
    // Server and client get the same clock arguments, so both sides count the jam period at one
    // rate.
    const std::vector<std::string> clock = ServerProcess::ScaledClock(10);
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh(clock)) << server.ReadyLine();
    ClientRun client;
    client.SetServer(server.Url());
    client.SetExtraArgs(clock);

    const std::string timer = "GameScene/EconomyBar/Jams/JamTimer";
    std::string script = "expect-shown LogScene/RegisterScreen 60\n"
                         "type @Username fulljams\n"
                         "type @E-mail fulljams@example.com\n"
                         "type @Password long-enough-secret\n"
                         "click LogScene/RegisterScreen/TermsToggle\n"
                         "click-text Register\n"
                         "expect-shown GameScene 60\n"
                         "expect-shown GameScene/UI/TutorialPanel 60\n"
                         "click GameScene/UI/TutorialPanel/Card/SkipButton\n"
                         "expect-text 8/8 30\n";
    // Eighteen rounds of check, then wait 10, look at the timer at 0, 10, ... 170; the check after
    // the loop covers 180.
    for (int tenSeconds = 0; tenSeconds < 18; ++tenSeconds)
        script += "expect-hidden " + timer + "\nwait 10\n";
    script += "expect-text 8/8\nexpect-hidden " + timer + "\nquit\n";
    const ClientRun::Outcome outcome = client.Play(script, 180);
    // The size test keeps the subtraction from wrapping: 5000 characters print from 1000, while
    // 300 print whole.
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.substr(outcome.err.size() > 4000 ? outcome.err.size() - 4000
                                                                                   : 0);
    // The hidden checks only sample every ten seconds; the log also shows an announcement made
    // between two of them.
    EXPECT_EQ(outcome.err.find("NewJamSync() >>>>"), std::string::npos);
    EXPECT_EQ(outcome.err.find("You get a jam!"), std::string::npos);
}

} // namespace
} // namespace pixora
