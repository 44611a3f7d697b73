#include "tests/support/ClientRun.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

// Two notices close together against the real server: the map's "Tap on a
// pixel" (4 s) and, while it shows, the refusal of a second tap on the pixel
// being mined. When the first one's time ends the newer notice stays for
// its own 4 s.
TEST(NoticeQueueScenario, ANewerNoticeOutlivesAnOlderOnesEnd) {
    if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
        GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    ClientRun client;
    client.SetServer(server.Url());
    const std::string refusal = "You are already mining this pixel!";
    const ClientRun::Outcome outcome = client.Play("expect-shown LogScene/RegisterScreen 60\n"
                                                   "type @Username queued\n"
                                                   "type @E-mail queued@example.com\n"
                                                   "type @Password long-enough-secret\n"
                                                   "click LogScene/RegisterScreen/TermsToggle\n"
                                                   "click-text Register\n"
                                                   "expect-shown GameScene/UI/TutorialPanel 60\n"
                                                   "click GameScene/UI/TutorialPanel/Card/SkipButton\n"
                                                   "expect-log \"start cell is row\" 60\n"
                                                   "expect-text \"Tap on a pixel to start mining!)\" 10\n"
                                                   "tap-cell ~0 ~1\n"
                                                   "wait 0.3\n"
                                                   "tap-cell ~0 ~1\n"
                                                   "expect-text \"" +
                                                   refusal +
                                                   "\" 10\n"
                                                   // Past the first notice's end, within the second's.
                                                   "wait 3.7\n"
                                                   "expect-text \"" +
                                                   refusal +
                                                   "\"\n"
                                                   "wait 1\n"
                                                   "expect-hidden GameScene/UI/Notification\n"
                                                   "quit\n");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.substr(outcome.err.size() > 4000 ? outcome.err.size() - 4000
                                                                                   : 0);
}

} // namespace
} // namespace pixora
