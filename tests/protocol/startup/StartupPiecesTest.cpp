// The start-up flow's smaller pieces on a headless engine: the loader view's
// handlers, the package button's three views, and tracking consent.
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/startup/ErrorWindow.h"
#include "protocol/startup/InstallPackageButton.h"
#include "protocol/startup/PatcherLoaderView.h"
#include "protocol/startup/TrackingActionManager.h"
#include "scenes/SharedUi.h"
#include "scenes/SignInScene.h"
#include "sdk/content/PatcherLoader.h"
#include "tests/support/ContentWorld.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// Drives three parts of the start-up flow in headless worlds and reads the outcome from the scene,
// the log and the patcher. The loader view is wired by hand, first without a loader so that its
// handlers can be called directly, then with one bound to a patcher. The package button tests
// share a fixture that registers a scene, and a test picks the package, loads, and steps frames
// while the install runs. The consent tests build the sign-in scene, with the platform set before
// it loads. Pointers taken from a scene are null until its builder has run.
struct ViewParts {
    PatcherLoaderView* view = nullptr;
    Image* bar = nullptr;
    Text* progress = nullptr;
    Text* version = nullptr;
    GameObject* errorObject = nullptr;
    Text* errorText = nullptr;
};

// Wires a view under root with the objects it writes to and hands back raw pointers to them, which
// are good only while that scene is loaded. The loader may be null, for tests that call the
// handlers themselves.
ViewParts BuildView(GameObject& root, PatcherLoader* loader) {
    ViewParts p;
    p.view = GameObject::Create("View", &root)->AddComponent<PatcherLoaderView>();
    p.view->loader = loader;
    p.bar = GameObject::Create("Bar", &root)->AddComponent<Image>();
    p.progress = GameObject::Create("Progress", &root)->AddComponent<Text>();
    p.version = GameObject::Create("Version", &root)->AddComponent<Text>();
    // A leftover value, so that an empty label proves the view wrote it rather than left it
    // untouched.
    p.version->text = "stale";
    p.view->progressBar = p.bar;
    p.view->progressText = p.progress;
    p.view->versionText = p.version;
    p.errorObject = GameObject::Create("Error", &root);
    auto* error = p.errorObject->AddComponent<ErrorWindow>();
    p.errorText = GameObject::Create("Text", p.errorObject)->AddComponent<Text>();
    error->errorText = p.errorText;
    // Starts hidden, so that a visible window later can only come from OnError.
    p.errorObject->SetActive(false);
    p.view->errorWindow = error;
    return p;
}

TEST(PatcherLoaderView, HandlersShowProgressErrorsAndLogInternalErrors) {
    HeadlessWorld world;
    ViewParts p;
    world.LoadScene("UpdateScene", [&](Scene& scene) { p = BuildView(scene.Root(), nullptr); });
    world.StepFrames(1);
    // No content version (the empty value) reads as an empty label.
    EXPECT_EQ(p.version->text, "");

    // The fraction agrees with the text, 1.0 KB of 4.0 KB being 0.25, but the two travel
    // separately: the number fills the bar and the text is shown word for word.
    p.view->OnProgressChanged(PatcherProgress{0.25f, "Downloading content 2: 1.0 KB of 4.0 KB"});
    EXPECT_FLOAT_EQ(p.bar->FillAmount(), 0.25f);
    EXPECT_EQ(p.progress->text, "Downloading content 2: 1.0 KB of 4.0 KB");

    // Must come before OnError, which leaves the window open. An internal error goes to the log
    // and never reaches the player.
    p.view->OnInternalError("the manifest is refused");
    EXPECT_FALSE(p.errorObject->ActiveSelf());
    EXPECT_TRUE(world.Log().Contains("the manifest is refused"));

    // Of the three strings the window shows just the first, and the other two are looked for in
    // the log.
    p.view->OnError(PatcherErrorMessage{"The download failed", "main.tar.gz: reset", "socket closed"});
    EXPECT_TRUE(p.errorObject->ActiveSelf());
    EXPECT_EQ(p.errorText->text, "The download failed");
    EXPECT_TRUE(world.Log().Contains("main.tar.gz: reset"));
    EXPECT_TRUE(world.Log().Contains("socket closed"));
}

TEST(PatcherLoaderView, ShowsTheInstalledContentVersion) {
    ContentWorld w;
    ViewParts p;
    w.World().GetEngine().Scenes().Register("ViewScene", [&](Scene& scene) {
        auto* loader = GameObject::Create("Loader", &scene.Root())->AddComponent<PatcherLoader>();
        // Set while the scene is being built, so the loader has its patcher before the first
        // frame.
        loader->patcher = &w.Patcher();
        p = BuildView(scene.Root(), loader);
    });
    w.LoadScene("ViewScene");
    w.Frames(1);
    // Nothing is served here, so this is the version a ContentWorld starts with.
    EXPECT_EQ(p.version->text, "1");
}

// SetUp serves the content and registers the scene but does not load it. That leaves a test room
// to change the package name or start an install first, and button stays null until the load.
class PackageButtonTest : public testing::Test {
protected:
    void SetUp() override {
        good = ContentFixture::Archive({{"content.toml", "[tutorial]\npages = \"3\"\n"}});
        // Both entries describe the same good archive, but the bytes served for "broken" are other
        // text, so its download cannot match what the manifest says.
        w.Serve(ContentFixture::Manifest("1", {ContentFixture::Package("tutorial", good, true),
                                               ContentFixture::Package("broken", good, true)}),
                {{"tutorial.tar.gz", good}, {"broken.tar.gz", "not the archive"}});
        w.World().GetEngine().Scenes().Register("ButtonScene", [this](Scene& scene) {
            auto* loader = GameObject::Create("Loader", &scene.Root())->AddComponent<PatcherLoader>();
            loader->patcher = &w.Patcher();
            GameObject* row = GameObject::Create("Row", &scene.Root());
            button = row->AddComponent<InstallPackageButton>();
            // Read when the scene is built, so a test that wants another package must set it
            // before loading.
            button->packageName = package;
            button->loader = loader;
            button->playButton = GameObject::Create("Play", row);
            button->installButton = GameObject::Create("Install", row);
            button->statusObject = GameObject::Create("Status", row);
            button->progressBar =
                GameObject::Create("Bar", button->statusObject.Get())->AddComponent<Image>();
            button->statusText = GameObject::Create("Text", button->statusObject.Get())->AddComponent<Text>();
        });
    }
    void Load() {
        w.LoadScene("ButtonScene");
        w.Frames(1);
    }
    // Which of play, install and status is shown.
    std::string Views() {
        // Names are joined with "+", so two views shown at once give, for example, "Play+Status"
        // and fail a comparison with a single name. No visible view gives an empty string.
        std::string shown;
        for (const char* view : {"Play", "Install", "Status"})
            if (w.Shown("ButtonScene/Row/" + std::string(view)))
                shown += (shown.empty() ? "" : "+") + std::string(view);
        return shown;
    }

    ContentWorld w;
    std::string good;
    std::string package = "tutorial";
    InstallPackageButton* button = nullptr;
};

TEST_F(PackageButtonTest, NotInstalledShowsInstallThenStatusThenPlay) {
    Load();
    EXPECT_EQ(Views(), "Install");
    button->StartInstall();
    // No frame has run since StartInstall, so the switch to the status view happens within the
    // call.
    EXPECT_EQ(Views(), "Status");
    w.Frames(3);
    EXPECT_EQ(Views(), "Play");
    EXPECT_TRUE(w.Patcher().IsPackageInstalled("tutorial"));
    // A finished install is let go, so the button holds no process.
    EXPECT_EQ(button->installProcess, nullptr);
}

TEST_F(PackageButtonTest, InstalledShowsOnlyPlay) {
    // Installed through the patcher before the button exists, so the button has to take its state
    // from the patcher when it loads.
    w.Patcher().InstallPackage("tutorial");
    w.Frames(3);
    ASSERT_TRUE(w.Patcher().IsPackageInstalled("tutorial"));
    Load();
    EXPECT_EQ(Views(), "Play");
}

TEST_F(PackageButtonTest, AnInstallUnderWayShowsItsStatus) {
    w.Patcher().InstallPackage("tutorial");
    // Load() is not used because its extra frame would move the install on before the status view
    // is checked.
    w.LoadScene("ButtonScene"); // the download goes on in the frames to come
    EXPECT_EQ(Views(), "Status");
    // The button takes up the process already running instead of starting a second one.
    EXPECT_EQ(button->installProcess, w.Patcher().GetInstallProcess("tutorial"));
    w.Frames(3);
    EXPECT_EQ(Views(), "Play");
}

TEST_F(PackageButtonTest, AFailedInstallStaysOnTheStatusView) {
    package = "broken";
    Load();
    button->StartInstall();
    w.Frames(3);
    // The button does not fall back to the install view, so the reason for the failure stays
    // readable.
    EXPECT_EQ(Views(), "Status");
    EXPECT_EQ(w.TextAt("ButtonScene/Row/Status/Text"), "The download of package broken is incomplete");
    EXPECT_FALSE(w.Patcher().IsPackageInstalled("broken"));
}

TEST(TrackingConsent, OffIOSOnlyLogsAndStartsNothing) {
    ConnectedWorld w;
    w.World().GetEngine().Scenes().Register("LogScene",
                                            [&](Scene& scene) { SignInScene::Build(scene, w.Services()); });
    w.LoadScene("LogScene");
    w.Frames(2);
    EXPECT_TRUE(w.Log().Contains("Tracking status left alone: the platform is not iOS"));
    // Off iOS the screen does not exist at all, which is stricter than being hidden.
    EXPECT_EQ(w.World().Find("LogScene/TrackingActionManager/TrackingScreen"), nullptr);
}

TEST(TrackingConsent, OnIOSTheScreenSendsTheRequestThenTheNotice) {
    ConnectedWorld w;
    // Has to precede the load, so that the scene's tracking code finds the platform already set.
    w.World().App().SetPlatform(RuntimePlatform::IOS);
    w.World().GetEngine().Scenes().Register("LogScene",
                                            [&](Scene& scene) { SignInScene::Build(scene, w.Services()); });
    w.LoadScene("LogScene");
    w.Frames(2);
    ASSERT_TRUE(w.Shown("LogScene/TrackingActionManager/TrackingScreen"));
    ASSERT_TRUE(w.World().Click("LogScene/TrackingActionManager/TrackingScreen/Card/ContinueButton"));
    // The click alone is not checked for its effects; the request and the notice get two frames to
    // come through.
    w.Frames(2);
    EXPECT_FALSE(w.Shown("LogScene/TrackingActionManager/TrackingScreen"));
    EXPECT_TRUE(w.Log().Contains("Tracking authorization request sent"));
    EXPECT_EQ(w.TextAt("LogScene/UI/Notification/Text"), "Ok, Now Sign In or Create your account!");
}

} // namespace
} // namespace pixora
