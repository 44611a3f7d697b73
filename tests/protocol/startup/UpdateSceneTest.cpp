// The update scene on a headless engine against a scripted server: the
// decision on the patcher's answer, the update window, the required-update
// window, errors, and the packages installed after an update.
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "protocol/startup/FirstScene.h"
#include "tests/support/ContentWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace pixora {
namespace {

// Loading UpdateScene over installed content "1" ends either in LogScene or in one of the three
// windows below, depending on what the scripted server publishes. The UpdateScene tests therefore
// set up the server first, load the scene, step frames and click the window's buttons. They then
// compare the active scene with the patcher's version, the settings and the server's request
// counts. The request counts tell a skipped download from a failed or repeated one. The last test
// needs no server and checks the scene that runs before a registered successor.
constexpr std::string_view window = "UpdateScene/UpdateInfoWindow";
constexpr std::string_view required = "UpdateScene/RequiredUpdateWindow";
constexpr std::string_view errorWindow = "UpdateScene/ErrorWindow";

// Packs one content.toml whose sign_in.subtitle can be read back through Settings(), which shows
// whether the archive was applied. The subtitle goes between TOML quotes unescaped, so it must
// hold no quote or backslash.
std::string Archive(const std::string& subtitle) {
    return ContentFixture::Archive({{"content.toml", "[sign_in]\nsubtitle = \"" + subtitle + "\"\n"}});
}

// Serves content version with one main archive.
std::string ServeVersion(ContentWorld& w, const std::string& version, int minBuild = 1,
                         const std::string& notes = "") {
    // The version is part of the subtitle: "2" gives "tagline 2", the value the tests expect after
    // an install.
    const std::string archive = Archive("tagline " + version);
    // The manifest entry and the served file come from the same bytes, so the download matches
    // what the manifest describes.
    w.Serve(ContentFixture::Manifest(version, {ContentFixture::Package("main", archive)}, minBuild, notes),
            {{"main.tar.gz", archive}});
    // Callers use the bytes to work out the expected download size or to script their own answer
    // for the same path.
    return archive;
}

TEST(UpdateScene, NothingToUpdateLoadsTheGameContent) {
    // Nothing published, the installed version itself and an older version all have to lead on
    // without a window.
    for (const char* served : {"", "1", "0.5"}) {
        ContentWorld w;
        // An empty string starts with its terminator, so the first round publishes nothing.
        if (*served)
            ServeVersion(w, served);
        w.LoadScene("UpdateScene");
        w.Frames(3);
        EXPECT_EQ(w.ActiveScene(), "LogScene") << "served: \"" << served << "\"";
        EXPECT_FALSE(w.World().App().QuitRequested());
    }
}

TEST(UpdateScene, ASilentServerHoldsTheStartOnlyAsLongAsTheCheckWaits) {
    ContentWorld w;
    w.Settings().AddText("[content]\nmanifest_timeout_ms = 300\n", "test", true);
    w.Restart();
    ScriptedServer::Answer silent = ScriptedServer::Json(200, "{}");
    // The answer comes after 5000 ms, far past the 300 ms timeout. The 4 second bound below lies
    // between the two, so a scene that waited for the answer would fail it.
    silent.delayMs = 5000;
    w.Server().Script("/content/manifest", {silent});
    // Taken before LoadScene so that the wait counts whether it falls in the load or in the
    // frames.
    const auto start = std::chrono::steady_clock::now();
    w.LoadScene("UpdateScene");
    w.Frames(3);
    EXPECT_EQ(w.ActiveScene(), "LogScene");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// Declining the optional update plays the installed content; nothing is
// downloaded and the app goes on.
TEST(UpdateScene, OptionalUpdateAsksAndDecliningPlaysTheInstalledContent) {
    ContentWorld w;
    const std::string archive = ServeVersion(w, "2", 1, "New tagline on the sign-in screen");
    w.LoadScene("UpdateScene");
    w.Frames(2);
    ASSERT_TRUE(w.Shown(window));
    // The size shown is the archive's exact byte count, taken from the bytes that were served.
    EXPECT_EQ(w.TextAt(std::string(window) + "/Card/PatchSize"),
              "Download size: " + std::to_string(archive.size()) + " B");
    EXPECT_EQ(w.TextAt(std::string(window) + "/Card/ReleaseNotes"), "New tagline on the sign-in screen");
    // VersionText shows the installed version, not the offered one.
    EXPECT_EQ(w.TextAt("UpdateScene/VersionText"), "1");

    ASSERT_TRUE(w.World().Click(std::string(window) + "/Card/CancelButton"));
    w.Frames(2);
    EXPECT_EQ(w.ActiveScene(), "LogScene");
    EXPECT_FALSE(w.World().App().QuitRequested());
    // The active scene alone would not reveal a download made in spite of the refusal; the request
    // count does.
    EXPECT_EQ(w.Server().Count("/content/packages/main.tar.gz"), 0u);
    EXPECT_EQ(w.Patcher().CurrentVersion().Text(), "1");
}

TEST(UpdateScene, OkHidesTheWindowUpdatesAndLoadsTheNewContent) {
    ContentWorld w;
    ServeVersion(w, "2");
    w.LoadScene("UpdateScene");
    w.Frames(2);
    ASSERT_TRUE(w.World().Click(std::string(window) + "/Card/OkButton"));
    // No frame has run since the click, so the click itself must hide the window.
    EXPECT_FALSE(w.Shown(window));
    w.Frames(3);
    EXPECT_EQ(w.Server().Count("/content/packages/main.tar.gz"), 1u);
    EXPECT_EQ(w.ActiveScene(), "LogScene");
    // The subtitle comes from the downloaded archive, so this proves the new content was loaded
    // and not merely fetched.
    EXPECT_EQ(w.Settings().GetString("sign_in.subtitle"), "tagline 2");
    EXPECT_FALSE(w.World().App().QuitRequested());
}

TEST(UpdateScene, RequiredMainBuildOnlyQuitsAndOpensTheStore) {
    ContentWorld w;
    // A minimum build of 9 turns the same version "2" from an optional update into a required one.
    ServeVersion(w, "2", 9);
    w.LoadScene("UpdateScene");
    w.Step(3);
    EXPECT_EQ(w.ActiveScene(), "UpdateScene");
    ASSERT_TRUE(w.Shown(required));
    EXPECT_FALSE(w.Shown(window));
    ASSERT_TRUE(w.World().Click(std::string(required) + "/Card/StoreButton"));
    EXPECT_TRUE(w.World().App().QuitRequested());
    ASSERT_EQ(w.World().App().OpenedUrls().size(), 1u);
    // Compared with the setting, so a changed store link needs no change here.
    EXPECT_EQ(w.World().App().OpenedUrls()[0], w.Settings().GetString("links.android_store_url"));
}

// A download that fails (refused, cut off, or stalled past the low-speed
// limit) shows the patcher's message with the installed content untouched;
// "Play with the installed content" goes on with it.
TEST(UpdateScene, FailedUpdateShowsTheErrorWindowAndPlayGoesOnWithTheInstalledContent) {
    // The body stays empty here because each case builds its own archive; the loop fills it in.
    ScriptedServer::Answer stalled = ScriptedServer::Json(200, "");
    // The stall of 20 seconds outlasts both the low-speed limit of 1 second set below and the 10
    // second bound, so only giving up early passes.
    stalled.stallMs = 20000;
    const struct {
        const char* name;
        std::optional<ScriptedServer::Answer> answer; // none: the published archive, stalled
        // The first text must match the window exactly, the second need only occur in the log. For
        // dropped and stalled downloads it ends after the colon, leaving the transport's reason
        // open.
        std::string message, logged;
    } cases[] = {
        {"refused", ScriptedServer::Json(404, "{\"detail\":\"gone\"}"),
         "The server has no download for content 2", "main.tar.gz: HTTP 404"},
        {"dropped", ScriptedServer::Drop(),
         "The download of content 2 failed; check the connection and try again", "main.tar.gz: "},
        {"stalled", std::nullopt, "The download of content 2 failed; check the connection and try again",
         "main.tar.gz: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentWorld w;
        w.Settings().AddText("[content]\ndownload_low_speed_seconds = 1\n", "test", true);
        w.Restart();
        const std::string archive = ServeVersion(w, "2");
        // A copy, so filling in the body leaves the shared answer as it was for other cases.
        ScriptedServer::Answer answer = c.answer.value_or(stalled);
        if (!c.answer)
            answer.body = archive;
        // ServeVersion has published the good archive at this same path; the scripted answer takes
        // its place for the download.
        w.Server().Script("/content/packages/main.tar.gz", {answer});
        w.LoadScene("UpdateScene");
        w.Frames(2);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(w.World().Click(std::string(window) + "/Card/OkButton"));
        w.Frames(3);
        ASSERT_TRUE(w.Shown(errorWindow));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(w.TextAt(std::string(errorWindow) + "/Card/ErrorText"), c.message);
        EXPECT_TRUE(w.Log().Contains(c.logged));
        // Checked here and again after Play, since neither the failure nor going on may change the
        // installed version.
        EXPECT_EQ(w.Patcher().CurrentVersion().Text(), "1");
        ASSERT_TRUE(w.World().Click(std::string(errorWindow) + "/Card/PlayButton"));
        w.Frames(2);
        EXPECT_EQ(w.ActiveScene(), "LogScene");
        EXPECT_FALSE(w.World().App().QuitRequested());
        EXPECT_EQ(w.Patcher().CurrentVersion().Text(), "1");
    }
}

// Retry downloads again; the next answer is the published archive.
TEST(UpdateScene, RetryAfterAFailedDownloadInstallsTheUpdate) {
    ContentWorld w;
    const std::string archive = ServeVersion(w, "2");
    // The answers are used in order: the first download gets the 500, the one started by Retry
    // gets the archive.
    w.Server().Script("/content/packages/main.tar.gz",
                      {ScriptedServer::Json(500, "{}"), ScriptedServer::Json(200, archive)});
    w.LoadScene("UpdateScene");
    w.Frames(2);
    ASSERT_TRUE(w.World().Click(std::string(window) + "/Card/OkButton"));
    w.Frames(3);
    ASSERT_TRUE(w.Shown(errorWindow));
    ASSERT_TRUE(w.World().Click(std::string(errorWindow) + "/Card/RetryButton"));
    EXPECT_FALSE(w.Shown(errorWindow));
    w.Frames(3);
    // One failed request and one from Retry; a third would mean the client repeated a download
    // unasked.
    EXPECT_EQ(w.Server().Count("/content/packages/main.tar.gz"), 2u);
    EXPECT_EQ(w.ActiveScene(), "LogScene");
    EXPECT_EQ(w.Patcher().CurrentVersion().Text(), "2");
    EXPECT_EQ(w.Settings().GetString("sign_in.subtitle"), "tagline 2");
}

// After the update the listed packages install one after the other; one
// that fails does not stop the others, and the game content loads.
TEST(UpdateScene, PackagesAfterTheUpdateGoOnPastAFailureAndLoadTheGame) {
    ContentWorld w;
    // The spaces after the commas are not part of the names: gamma is found and installed below.
    // "main" is not listed, as the update itself installs it.
    w.Settings().AddText("[content]\nafter_update_packages = \"alpha, broken, gamma\"\n", "test", true);
    const std::string main = Archive("two");
    const std::string alpha = ContentFixture::Archive({{"content.toml", "[tutorial]\nalpha = \"a\"\n"}});
    const std::string gamma = ContentFixture::Archive({{"content.toml", "[tutorial]\ngamma = \"c\"\n"}});
    // "broken" is described by alpha's bytes but served with gamma's. Its download succeeds and
    // the content then disagrees with the manifest, a different failure from an HTTP error.
    w.Serve(
        ContentFixture::Manifest("2", {ContentFixture::Package("main", main),
                                       ContentFixture::Package("alpha", alpha, true),
                                       ContentFixture::Package("broken", alpha, true),
                                       ContentFixture::Package("gamma", gamma, true)}),
        {{"main.tar.gz", main}, {"alpha.tar.gz", alpha}, {"broken.tar.gz", gamma}, {"gamma.tar.gz", gamma}});
    w.LoadScene("UpdateScene");
    w.Frames(2);
    ASSERT_TRUE(w.World().Click(std::string(window) + "/Card/OkButton"));
    // More frames than in the other tests, as three packages follow the main one in turn.
    w.Frames(12);
    EXPECT_EQ(w.ActiveScene(), "LogScene");
    EXPECT_TRUE(w.Patcher().IsPackageInstalled("alpha"));
    EXPECT_FALSE(w.Patcher().IsPackageInstalled("broken"));
    EXPECT_TRUE(w.Patcher().IsPackageInstalled("gamma"));
    EXPECT_TRUE(w.Log().Contains("\"broken\" failed"));
    // One request each: the failed package is not fetched again, and gamma after it still gets its
    // turn.
    for (const char* file : {"alpha", "broken", "gamma"})
        EXPECT_EQ(w.Server().Count("/content/packages/" + std::string(file) + ".tar.gz"), 1u) << file;
    EXPECT_EQ(w.Settings().GetString("tutorial.alpha"), "a");
    EXPECT_EQ(w.Settings().GetString("tutorial.gamma"), "c");
}

TEST(FirstScene, AsksForSixtyFramesAndGoesToTheNextScene) {
    HeadlessWorld world;
    SceneManager& scenes = world.GetEngine().Scenes();
    // Starts away from 60, so the value checked below must have been set during the test.
    world.GetEngine().GetClock().targetFrameRate = 30;
    // Puts FirstScene in the middle of the list. Going to the first registered scene instead of
    // the following one would end in "Before" and fail.
    scenes.Register("Before", nullptr);
    int first = scenes.Register("FirstScene", [](Scene& scene) {
        GameObject::Create("FirstScene", &scene.Root())->AddComponent<FirstScene>();
    });
    scenes.Register("Next", nullptr);
    scenes.LoadSceneNow(first);
    // A single frame has to be enough for both the frame rate and the scene change.
    world.StepFrames(1);
    EXPECT_EQ(world.GetEngine().GetClock().targetFrameRate, 60);
    EXPECT_EQ(scenes.ActiveScene().Name(), "Next");
}

} // namespace
} // namespace pixora
