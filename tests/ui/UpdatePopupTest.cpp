#include "tests/support/ConnectedWorld.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "scenes/SharedUi.h"
#include "scenes/UpdatePopupBuilder.h"
#include "ui/LoaderMainUpdatePopup.h"
#include "ui/ReportSender.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <random>

namespace pixora {
namespace {

constexpr const char* reportButton = "Startup/UI/UpdatePopup/Card/ReportButton";

// The update popup on a scene of its own; reports go to the chat-bot stand-in.
class UpdatePopupTest : public testing::Test {
protected:
    void SetUp() override {
        world.World().GetEngine().Scenes().Register("Startup", [this](Scene& scene) {
            UiUtils* ui = SharedUi::Build(scene.Root(), world.Services(), true, 0.0f);
            popup = &UpdatePopupBuilder::Build(ui->Object(), world.Services(), "A new version is out",
                                               "Content error 7");
        });
        world.LoadScene("Startup");
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("pixora-reports-" + std::to_string(random()));
        UiUtils::Instance()->reportSender->reportsFolder = folder; // the popup shares the layer's sender
        popup->reportChannels = {};
        popup->reportChannels.chatBaseUrl = world.Server().BaseUrl();
        popup->reportChannels.botToken = "1:t";
        popup->reportChannels.chatId = "5";
        popup->Object().SetActive(true);
        world.Server().SetFallback(ScriptedServer::Json(500, "{}"));
        world.Frames(1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    size_t Reports() { return world.Server().Requests().size(); }

    ConnectedWorld world;
    LoaderMainUpdatePopup* popup = nullptr;
    std::filesystem::path folder;
};

TEST_F(UpdatePopupTest, ReportButtonSendsItsTextAndLocksForTenSeconds) {
    ASSERT_TRUE(world.World().Click(reportButton));
    world.Frames(2);
    ASSERT_EQ(Reports(), 1u);
    EXPECT_NE(
        world.Server().Requests()[0].target.find("text=Error%2FWarning%20Report%3A%20Content%20error%207"),
        std::string::npos);
    // A refused message is logged; the popup shows nothing of it.
    EXPECT_TRUE(world.Log().Contains("Error: {} > HTTP/1.1 500 Internal Server Error"));
    EXPECT_FALSE(world.Shown("Startup/UI/Notification"));

    Button* button = world.World().Find(reportButton)->GetComponent<Button>();
    EXPECT_FALSE(button->Interactable());
    world.Step(9.9);
    world.World().Click(reportButton);
    world.Frames(2);
    EXPECT_EQ(Reports(), 1u);
    world.Step(0.2);
    EXPECT_TRUE(button->Interactable());
    ASSERT_TRUE(world.World().Click(reportButton));
    world.Frames(2);
    EXPECT_EQ(Reports(), 2u);

    // A button without a label reports nothing.
    popup->ReportError(GameObject::Create("Bare", &world.World().Root())->AddComponent<Button>());
    world.Frames(2);
    EXPECT_EQ(Reports(), 2u);
}

TEST_F(UpdatePopupTest, UpdateButtonQuitsAndOpensTheStorePageOfThePlatform) {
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

TEST_F(UpdatePopupTest, PrefilledReportMailCarriesTheErrorOrTheInvitation) {
    UiUtils& ui = *UiUtils::Instance();
    ui.SendReport("");
    ui.SendReport("Bad & worse");
    const auto& opened = world.World().App().OpenedUrls();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].starts_with("mailto:support@pixora.example?subject=Pixora%20Network%20Support"));
    EXPECT_TRUE(opened[0].ends_with("&body=Describe%20your%20problem%20here..."));
    EXPECT_TRUE(opened[1].ends_with("&body=Bad%20%26%20worse"));
}

} // namespace
} // namespace pixora
