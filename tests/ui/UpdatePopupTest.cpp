#include "tests/support/ContentWorld.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "ui/LoaderMainUpdatePopup.h"
#include "ui/ReportSender.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <random>

namespace pixora {
namespace {

constexpr std::string_view errorWindow = "UpdateScene/ErrorWindow";
constexpr const char* reportButton = "UpdateScene/ErrorWindow/Card/ReportButton";

// The update scene's error window after a failed download, with reports to
// the chat-bot stand-in (which refuses them) and kept in a folder of the test's.
class UpdatePopupTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string archive =
            ContentFixture::Archive({{"content.toml", "[sign_in]\nsubtitle = \"x\"\n"}});
        world.Serve(ContentFixture::Manifest("2", {ContentFixture::Package("main", archive)}),
                    {{"main.tar.gz", archive}});
        // The manifest is served but its package answers 404, which leads to the error window. The
        // "2" in the expected message is the manifest's version.
        world.Server().Script("/content/packages/main.tar.gz", {ScriptedServer::Json(404, "{}")});
        // Requests with no answer of their own get a 500, the chat message among them; that is how
        // a report comes to be refused.
        world.Server().SetFallback(ScriptedServer::Json(500, "{}"));
        world.LoadScene("UpdateScene");
        world.Frames(2);
        ASSERT_TRUE(world.World().Click("UpdateScene/UpdateInfoWindow/Card/OkButton"));
        world.Frames(3);
        ASSERT_TRUE(world.Shown(errorWindow));
        popup = world.World().Find(errorWindow)->GetComponent<LoaderMainUpdatePopup>();
        ASSERT_NE(popup, nullptr);
        std::random_device random;
        // The random suffix keeps runs on the same machine out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("pixora-reports-" + std::to_string(random()));
        popup->reportSender->reportsFolder = folder;
        // Cleared first, so that just the chat fields set below differ from the defaults.
        popup->reportChannels = {};
        popup->reportChannels.chatBaseUrl = world.Server().BaseUrl();
        popup->reportChannels.botToken = "1:t";
        popup->reportChannels.chatId = "5";
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing out of the
        // teardown.
        std::filesystem::remove_all(folder, ignored);
    }
    size_t Reports() {
        size_t n = 0;
        for (const auto& r : world.Server().Requests())
            n += r.target.starts_with("/bot1:t/sendMessage");
        return n;
    }

    ContentWorld world;
    LoaderMainUpdatePopup* popup = nullptr;
    std::filesystem::path folder;
};

TEST_F(UpdatePopupTest, ReportButtonSendsTheErrorAndLocksForTenSeconds) {
    ASSERT_TRUE(world.World().Click(reportButton));
    world.Frames(2);
    ASSERT_EQ(Reports(), 1u);
    std::string target;
    // Keeps the last chat request and passes over the content requests.
    for (const auto& r : world.Server().Requests())
        target = r.target.starts_with("/bot") ? r.target : target;
    EXPECT_NE(
        target.find(
            "text=Error%2FWarning%20Report%3A%20The%20server%20has%20no%20download%20for%20content%202"),
        std::string::npos)
        << target;
    // A refused message is logged and the report kept; the window shows nothing of it.
    EXPECT_TRUE(world.Log().Contains("Error: {} > HTTP/1.1 500 Internal Server Error"));
    EXPECT_TRUE(world.Log().Contains("Report kept in " + folder.string()));

    Button* button = world.World().Find(reportButton)->GetComponent<Button>();
    EXPECT_FALSE(button->Interactable());
    // The two steps straddle the lock time: at 9.9 s a click still sends nothing, and 0.2 s more
    // takes it past 10 s.
    world.Step(9.9);
    world.World().Click(reportButton);
    world.Frames(2);
    EXPECT_EQ(Reports(), 1u);
    world.Step(0.2);
    EXPECT_TRUE(button->Interactable());
    ASSERT_TRUE(world.World().Click(reportButton));
    world.Frames(2);
    EXPECT_EQ(Reports(), 2u);

    // ReportError reads a button's own label; a button without one reports nothing.
    popup->ReportError(GameObject::Create("Bare", &world.World().Root())->AddComponent<Button>());
    world.Frames(2);
    EXPECT_EQ(Reports(), 2u);
}

// The error window no longer leads to the store (a failed optional update
// goes on with the installed content); the operation still quits and opens
// the platform's store page.
TEST_F(UpdatePopupTest, CloseAndUpdateMainQuitsAndOpensTheStorePageOfThePlatform) {
    struct Case {
        RuntimePlatform platform;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {RuntimePlatform::Desktop, {}},
        {RuntimePlatform::Android, {"https://store.pixora.example/android/pixora"}},
        {RuntimePlatform::IOS, {"https://pixora.example/"}},
    };
    for (const Case& c : cases) {
        world.World().App().SetPlatform(c.platform);
        world.World().App().ClearOpenedUrls();
        popup->CloseAndUpdateMain();
        EXPECT_TRUE(world.World().App().QuitRequested());
        EXPECT_EQ(world.World().App().OpenedUrls(), c.opened) << RuntimePlatformName(c.platform);
    }
}

} // namespace
} // namespace pixora
