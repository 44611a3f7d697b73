// The client started as a player starts it: the game on the real server, the
// content from a scripted stand-in that stalls, breaks or is declined. Every
// path that is not a newer main build reaches the game.
#include "engine/Config.h"
#include "sdk/content/UpdateInfoWindow.h"
#include "tests/support/ClientRun.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace pixora {
namespace {

constexpr std::string_view errorWindow = "UpdateScene/ErrorWindow";
constexpr std::string_view row = "GameScene/UI/ProfilePanel/Card/ContentPackage";

class UpdatePathsScenarioTest : public testing::Test {
protected:
    void SetUp() override {
        if (!ClientRun::BinaryExists() || !ServerProcess::BinaryExists())
            GTEST_SKIP() << "needs " << ClientRun::Binary() << " and " << ServerProcess::Binary();
        ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
        client.SetServer(server.Url());
        client.SetEnvironment(Config::EnvironmentName("content.server_url"), content.BaseUrl());
        client.SetEnvironment(Config::EnvironmentName("content.public_key"), fixture.PublicKey());
        // A stalled download ends after 1 s without bytes (20 s by default).
        client.SetEnvironment(Config::EnvironmentName("content.download_low_speed_seconds"), "1");
        main =
            ContentFixture::Archive({{"content.toml", "[sign_in]\nsubtitle = \"Fresh from the patch\"\n"}});
        // An optional package large enough for a status in kilobytes.
        std::mt19937 random(7);
        std::string noise(3000, '\0');
        for (char& c : noise)
            c = static_cast<char>(random());
        tutorial =
            ContentFixture::Archive({{"content.toml", "[tutorial]\nextra = \"x\"\n"}, {"noise.bin", noise}});
        const ContentManifest manifest = ContentFixture::Manifest(
            "2", {ContentFixture::Package("main", main), ContentFixture::Package("tutorial", tutorial, true)},
            1, "A new tagline");
        content.Script("/content/manifest", {ScriptedServer::Json(200, fixture.Signed(manifest))});
        ScriptedServer::Answer stalled = ScriptedServer::Json(200, tutorial);
        stalled.stallMs = 60000;
        content.Script("/content/packages/tutorial.tar.gz", {stalled});
    }

    void ServeMain(std::vector<ScriptedServer::Answer> answers) {
        content.Script("/content/packages/main.tar.gz", std::move(answers));
    }
    ScriptedServer::Answer Archive() const { return ScriptedServer::Json(200, main); }
    std::string Shot(const std::string& name) {
        shots.push_back((client.WorkDir() / name).string());
        return "screenshot " + shots.back() + "\n";
    }
    // PIXORA_KEEP_SHOTS=DIR keeps the screenshots for a look.
    void TearDown() override {
        const char* keep = std::getenv("PIXORA_KEEP_SHOTS");
        for (const std::string& file : shots)
            if (keep && std::filesystem::exists(file))
                std::filesystem::copy_file(
                    file, std::filesystem::path(keep) / std::filesystem::path(file).filename(),
                    std::filesystem::copy_options::overwrite_existing);
    }
    static std::string RegisterAndReachTheMap(const std::string& name) {
        return "expect-shown LogScene/RegisterScreen 60\n"
               "type @Username " +
               name + "\ntype @E-mail " + name +
               "@example.com\n"
               "type @Password long-enough-secret\n"
               "click LogScene/RegisterScreen/TermsToggle\n"
               "click-text Register\n"
               "expect-shown GameScene/UI/TutorialPanel 60\n"
               "click GameScene/UI/TutorialPanel/Card/SkipButton\n"
               "expect-log \"Map Blocks Instatiated: 10000\" 60\n"
               "expect-log \"start cell is row\" 60\n";
    }

    ContentFixture fixture;
    ScriptedServer content;
    ServerProcess server;
    ClientRun client;
    std::string main, tutorial;
    std::vector<std::string> shots;
};

// A download that stops half way ends in the error window; playing the
// installed content reaches the map, whose profile panel offers the optional
// package (updates are on) and shows its stalled download in the row.
TEST_F(UpdatePathsScenarioTest, AStalledDownloadEndsInTheErrorWindowAndPlayReachesTheMap) {
    ScriptedServer::Answer stalled = Archive();
    stalled.stallMs = 60000;
    ServeMain({stalled});
    const ClientRun::Outcome o = client.Play(
        "expect-shown UpdateScene/UpdateInfoWindow 60\n"
        "click-text Update\n"
        "expect-shown " +
        std::string(errorWindow) + " 30\n" +
        "expect-text \"The download of content 2 failed; check the connection and try again\"\n" +
        Shot("error-window.png") + "click-text \"Play with the installed content\"\n" +
        RegisterAndReachTheMap("stalled1") + "click GameScene/TopBar/MenuButton\n" + Shot("menu.png") +
        "click GameScene/UI/GameMenu/Card/Entries/ProfileEntry\n"
        "expect-shown " +
        std::string(row) + "/InstallButton 30\n" + Shot("profile.png") + "click " + std::string(row) +
        "/InstallButton\n"
        "expect-text \"Downloading package tutorial: " +
        UpdateInfoWindow::SizeText(tutorial.size() / 2) + " of " +
        UpdateInfoWindow::SizeText(tutorial.size()) + "\" 30\n" + Shot("profile-installing.png") + "quit\n");
    ASSERT_EQ(o.exitCode, 0) << o.err.substr(o.err.size() > 6000 ? o.err.size() - 6000 : 0);
    EXPECT_NE(o.err.find("starting with the installed content"), std::string::npos);
    EXPECT_NE(o.err.find("Operation too slow"), std::string::npos) << "the low-speed limit ended it";
}

// Declining the optional update plays the installed content; nothing is downloaded.
TEST_F(UpdatePathsScenarioTest, ADeclinedOptionalUpdateReachesTheMap) {
    ServeMain({Archive()});
    const ClientRun::Outcome o =
        client.Play("expect-shown UpdateScene/UpdateInfoWindow 60\n" + Shot("update-window.png") +
                    "click-text \"Not now\"\n" + RegisterAndReachTheMap("declined1") + "quit\n");
    ASSERT_EQ(o.exitCode, 0) << o.err.substr(o.err.size() > 6000 ? o.err.size() - 6000 : 0);
    EXPECT_EQ(content.Count("/content/packages/main.tar.gz"), 0u);
}

// A connection dropped mid-download, then a retry that gets the archive:
// the update installs and the sign-in screen shows its tagline.
TEST_F(UpdatePathsScenarioTest, ABrokenDownloadIsRetriedAndInstalls) {
    ServeMain({ScriptedServer::Drop(), Archive()});
    const ClientRun::Outcome o = client.Play("expect-shown UpdateScene/UpdateInfoWindow 60\n"
                                             "click-text Update\n"
                                             "expect-shown " +
                                             std::string(errorWindow) +
                                             " 30\n"
                                             "click-text Retry\n"
                                             "expect-shown LogScene/RegisterScreen 60\n"
                                             "expect-text \"Fresh from the patch\" 10\n");
    ASSERT_EQ(o.exitCode, 0) << o.err.substr(o.err.size() > 6000 ? o.err.size() - 6000 : 0);
    EXPECT_EQ(content.Count("/content/packages/main.tar.gz"), 2u);
}

// With content updates off there is no content row to offer an install.
TEST_F(UpdatePathsScenarioTest, WithUpdatesOffTheProfileHasNoContentRow) {
    client.SetEnvironment(Config::EnvironmentName("content.public_key"), "");
    const ClientRun::Outcome o = client.Play(
        RegisterAndReachTheMap("off1") + "click GameScene/TopBar/ProfileButton\n" +
        "expect-shown GameScene/UI/ProfilePanel 30\nexpect-hidden " + std::string(row) + "\nquit\n");
    ASSERT_EQ(o.exitCode, 0) << o.err.substr(o.err.size() > 6000 ? o.err.size() - 6000 : 0);
    EXPECT_EQ(content.Count("/content/manifest"), 0u);
}

} // namespace
} // namespace pixora
