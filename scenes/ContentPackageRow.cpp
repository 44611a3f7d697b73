/*
 * Builds a row that installs one optional content package, or nothing at all when no package is
 * named or content updates are off. The install button, the "Installed" button and the progress
 * display overlap in the row, and InstallPackageButton receives all of them together with a
 * PatcherLoader on the same object. Build only sets the starting state, in which the caption and
 * the install button show.
 */
#include "scenes/ContentPackageRow.h"

#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "protocol/startup/InstallPackageButton.h"
#include "scenes/SceneServices.h"
#include "scenes/UiTheme.h"
#include "sdk/content/ContentPatcher.h"
#include "sdk/content/PatcherLoader.h"
#include "ui/UiUtils.h"

#include <string>

namespace pixora {

void ContentPackageRow::Build(GameObject& parent, UiUtils& ui, SceneServices& services, UiFactory::Box box) {
    const Config& config = services.config;
    const std::string package = config.GetString("content.optional_package");
    // Without a publisher key content updates are off: there is nothing to install.
    if (package.empty() || !services.content || services.content->Settings().publicKey.empty())
        return;
    using Align = Text::Alignment;
    GameObject* row = UiFactory::Place(parent, "ContentPackage", box);
    // Without a caption setting the package's own name is shown.
    const std::string caption = config.GetString("content.optional_package_caption", package);
    UiFactory::Label(*row, "Caption", caption, {0, 0, box.width - 170, box.height}, UiTheme::bodySize,
                     UiTheme::text, Align::MiddleLeft);
    auto* loader = row->AddComponent<PatcherLoader>();
    loader->patcher = services.content;
    auto* button = row->AddComponent<InstallPackageButton>();
    button->packageName = package;
    button->loader = loader;

    // Both buttons use this box, so only one of them may be active at a time. In a row 500 wide
    // the caption ends at 330 and the box starts at 340.
    const UiFactory::Box right{box.width - 160, 0, 160, box.height};
    Button* install = UiFactory::MakeButton(
        *row, "InstallButton", config.GetString("content.install", "Install"), right, UiTheme::accent);
    Ref<InstallPackageButton> ref(button);
    install->onClick.AddPersistentListener([ref] {
        if (InstallPackageButton* b = ref.Get())
            b->StartInstall();
    });
    Button* play = UiFactory::MakeButton(
        *row, "PlayButton", config.GetString("content.installed", "Installed"), right, UiTheme::success);
    Ref<UiUtils> uiRef(&ui);
    const std::string notice = caption + ": " + config.GetString("content.ready_notice", "ready");
    play->onClick.AddPersistentListener([uiRef, notice] {
        if (UiUtils* u = uiRef.Get())
            u->TopNotification(notice, 3, 0);
    });

    // While it installs the status takes the whole row (over the caption):
    // the patcher's status ("Downloading package tutorial: 1.2 KB of 3.4 KB")
    // needs the width.
    GameObject* status = UiFactory::Place(*row, "Status", {0, 0, box.width, box.height});
    UiFactory::Panel(*status, UiTheme::surfaceRaised);
    // The bar takes the lowest 8 units and the text ends 2 above it: in a row 48 high the text
    // stops at 38 and the bar starts at 40.
    Image* fill =
        UiFactory::Bar(*status, "Track", {0, box.height - 8, box.width, 8}, UiTheme::accent, UiTheme::track);
    fill->SetFillAmount(0.0f);
    Text* text = UiFactory::Label(*status, "Text", config.GetString("content.starting", "Starting..."),
                                  {0, 0, box.width, box.height - 10}, UiTheme::smallSize, UiTheme::muted,
                                  Align::MiddleLeft);
    text->wrap = false;
    button->playButton = &play->Object();
    button->installButton = &install->Object();
    button->statusObject = status;
    button->progressBar = fill;
    button->statusText = text;
    // Status was created last and has a panel of its own, so it would cover the caption and the
    // buttons if left active.
    status->SetActive(false);
    play->Object().SetActive(false);
}

} // namespace pixora
