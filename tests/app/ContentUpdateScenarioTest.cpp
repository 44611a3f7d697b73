// The client started as a player starts it against the real server, with
// content published by `pixora-server content publish`.
#include "engine/Config.h"
#include "tests/engine/ScratchDirectory.h"
#include "tests/support/ClientRun.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

namespace fs = std::filesystem;

// Ties the three programs together with one new key pair: Publish uses the key file, and the
// client gets the public key through its environment. Server and client live as long as the test,
// so each Play starts from what the runs before it installed and stored.
class ContentUpdateScenarioTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body, so nothing below runs against a missing
        // binary.
        if (!ClientRun::BinaryExists() || !ServerProcess::BinaryExists())
            GTEST_SKIP() << "needs " << ClientRun::Binary() << " and " << ServerProcess::Binary();
        keyFile = scratch / "signing.key";
        std::string out;
        ASSERT_EQ(ServerProcess::RunToEnd({"content", "keygen", "--key-file", keyFile.string()}, &out), 0)
            << out;
        // Cuts the key out of the printed text: everything after the marker up to the end of that
        // line. The marker has to match the wording of keygen exactly.
        const std::string marker = "content.public_key): ";
        std::string key = out.substr(out.find(marker) + marker.size());
        key = key.substr(0, key.find('\n'));
        ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
        client.SetServer(server.Url());
        // Has to be set before the first Play, since a process gets its environment when it
        // starts.
        client.SetEnvironment(Config::EnvironmentName("content.public_key"), key);
    }

    // Publishes content with a single setting, the sign-in subtitle. The tagline also goes into
    // the notes, so a test can look for the same words in the update window and later on the
    // sign-in scene.
    void Publish(const std::string& version, const std::string& tagline, int minBuild = 1) {
        const fs::path source = scratch / ("content-" + version);
        fs::create_directories(source);
        // The tagline is put between the TOML quotes as it is, so it must not contain a double
        // quote or a backslash.
        ScratchDirectory::WriteAll(source / "content.toml", "[sign_in]\nsubtitle = \"" + tagline + "\"\n");
        std::string out;
        // The command is given the database of the running server, so a version published between
        // two runs of the client is offered at the next start without restarting the server.
        ASSERT_EQ(ServerProcess::RunToEnd({"content", "publish", source.string(), "--version", version,
                                           "--min-build", std::to_string(minBuild), "--notes",
                                           "A new tagline: " + tagline, "--key-file", keyFile.string(),
                                           "--db", server.DatabasePath()},
                                          &out),
                  0)
            << out;
    }

    // Members are destroyed in reverse order, so the client and the server go before the directory
    // that holds the key file.
    ScratchDirectory scratch;
    fs::path keyFile;
    ServerProcess server;
    ClientRun client;
};

// Three starts of one client: the first takes version 2, the second finds it installed, and the
// third meets version 3, which this build is too old for.
TEST_F(ContentUpdateScenarioTest, TakingTheUpdateShowsTheNewTaglineAndANewerBuildIsRequired) {
    Publish("2", "Every pixel counts twice");
    // The longer text with "A new tagline:" comes from the notes in the window. The bare tagline
    // is looked for only after the register screen is up, so it has to come from the installed
    // content.
    const ClientRun::Outcome first = client.Play("expect-shown UpdateScene/UpdateInfoWindow 60\n"
                                                 "expect-text \"A new tagline: Every pixel counts twice\"\n"
                                                 "screenshot " +
                                                 (scratch / "update-window.png").string() +
                                                 "\n"
                                                 "click-text Update\n"
                                                 "expect-shown LogScene/RegisterScreen 60\n"
                                                 "expect-text \"Every pixel counts twice\"\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("Screenshot: "), std::string::npos);

    // The next start plays the installed content without asking again, and
    // the game scene's label names its version.
    const ClientRun::Outcome second = client.Play("expect-shown LogScene/RegisterScreen 60\n"
                                                  "expect-text \"Every pixel counts twice\"\n"
                                                  "type @Username updated1\n"
                                                  "type @E-mail updated1@example.com\n"
                                                  "type @Password long-enough-secret\n"
                                                  "click LogScene/RegisterScreen/TermsToggle\n"
                                                  "click-text Register\n"
                                                  "expect-shown GameScene/TopBar 60\n"
                                                  "expect-text \"0.1.0 - 2\" 10\n");
    EXPECT_EQ(second.exitCode, 0) << second.err;

    // A minimum build of 99 is above the client's own, which turns the offer into a requirement.
    Publish("3", "Only for the new app", 99);
    // The optional window must stay hidden, and after two seconds the update scene must still be
    // there: a required update does not let the player go on to the sign-in.
    const ClientRun::Outcome third = client.Play("expect-shown UpdateScene/RequiredUpdateWindow 60\n"
                                                 "expect-hidden UpdateScene/UpdateInfoWindow\n"
                                                 "wait 2\n"
                                                 "expect-shown UpdateScene\n"
                                                 "click-text \"Open the store\"\n"
                                                 "wait 1\n");
    EXPECT_EQ(third.exitCode, 0) << third.err;
    // The opened link is looked for in the error output, where the client writes its log.
    EXPECT_NE(third.err.find("store.pixora.example"), std::string::npos) << third.err;
}

} // namespace
} // namespace pixora
