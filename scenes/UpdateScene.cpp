/*
 * Builds the start-up scene that updates the content: a status line, a progress bar, the content
 * version and three windows that start hidden. One "Patcher" object carries the loader and the
 * components around it. The loader's errors and progress go to the view, and its onUpdated event
 * either starts the installation of further packages or loads the game. The windows are built
 * before the view and the control are given their components, and the event listeners are attached
 * last.
 */
#include "scenes/UpdateScene.h"

#include "engine/Application.h"
#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "protocol/startup/ErrorWindow.h"
#include "protocol/startup/InstallAfterMainPackages.h"
#include "protocol/startup/PatcherControl.h"
#include "protocol/startup/PatcherLoaderView.h"
#include "protocol/startup/RequiredUpdateMainBuildView.h"
#include "scenes/SceneServices.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "scenes/UpdatePopupBuilder.h"
#include "sdk/content/ContentPatcherSettings.h"
#include "sdk/content/PatcherLoader.h"
#include "sdk/content/UpdateInfoWindow.h"
#include "ui/LoaderMainUpdatePopup.h"

namespace pixora {
namespace {

using Align = Text::Alignment;
constexpr float cardWidth = 460;
constexpr float inner = 28;
constexpr float innerWidth = cardWidth - 2 * inner;

// Relies on UiFactory::Modal naming the card "Card". The callers dereference the result straight
// away, so the name must match.
GameObject* Card(GameObject& modal) {
    return modal.FindChild("Card");
}

} // namespace

// Chooses between two settings: iOS gets its own link, and any other platform gets the Android
// one.
std::string UpdateScene::StoreUrl(SceneServices& services) {
    const bool ios = services.application.Platform() == RuntimePlatform::IOS;
    return services.config.GetString(ios ? "links.ios_store_url" : "links.android_store_url");
}

void UpdateScene::Build(Scene& scene, SceneServices& services) {
    const Config& config = services.config;
    GameObject& root = scene.Root();
    UiFactory::Fill(*UiFactory::Stretch(root, "Background"), UiTheme::background);
    auto* logo = UiFactory::Place(root, "Logo", {230, 260, 80, 80})->AddComponent<Image>();
    logo->sprite = "CellSoil";
    logo->raycastTarget = false;
    UiFactory::Label(root, "Title", "Pixora", {40, 348, 460, 60}, 44, UiTheme::text, Align::MiddleCenter,
                     true);

    // Loader, view, control and package installer share this object, so they live and go together.
    // It is separate from the windows, so hiding one of those leaves the update running.
    GameObject* patcherObject = GameObject::Create("Patcher", &root);
    auto* loader = patcherObject->AddComponent<PatcherLoader>();
    loader->patcher = services.content;

    auto* view = patcherObject->AddComponent<PatcherLoaderView>();
    view->loader = loader;
    Text* status = UiFactory::Label(
        root, "ProgressText", config.GetString("update.checking", "Checking for new content..."),
        {10, 470, 520, 36}, UiTheme::bodySize, UiTheme::muted, Align::MiddleCenter);
    status->wrap = false;
    view->progressText = status;
    // Bar returns the moving fill and not the track, so this is the image whose amount the view
    // can change. It is set to zero below, because Bar leaves the amount alone.
    view->progressBar =
        UiFactory::Bar(root, "ProgressTrack", {70, 520, 400, 16}, UiTheme::accent, UiTheme::surfaceRaised);
    view->progressBar->SetFillAmount(0.0f);
    UiFactory::Label(root, "VersionCaption", config.GetString("update.version_caption", "Content version"),
                     {40, 890, 300, 30}, UiTheme::smallSize, UiTheme::muted, Align::MiddleLeft);
    view->versionText = UiFactory::Label(root, "VersionText", "", {340, 890, 160, 30}, UiTheme::smallSize,
                                         UiTheme::muted, Align::MiddleRight);

    // The builders return the modal layer, and each puts its window component on that layer and
    // not on the card. The GetComponent calls below depend on this.
    GameObject* updateWindow = BuildUpdateWindow(root, services);
    GameObject* requiredWindow = BuildRequiredWindow(root, services);
    GameObject* errorWindow = BuildErrorWindow(root, services);
    view->errorWindow = errorWindow->GetComponent<ErrorWindow>();
    // Set here because BuildErrorWindow is not given the loader.
    view->errorWindow->loader = loader;

    auto* control = patcherObject->AddComponent<PatcherControl>();
    control->updateInfoWindow = updateWindow->GetComponent<UpdateInfoWindow>();
    control->requiredUpdateMainBuildWindow = requiredWindow->GetComponent<RequiredUpdateMainBuildView>();

    auto* after = patcherObject->AddComponent<InstallAfterMainPackages>();
    // The names come from one settings string. If the list is empty, onUpdated goes straight to
    // loading the game.
    after->packagesNames = ContentPatcherSettings::Names(config.GetString("content.after_update_packages"));

    // The listeners hold Refs, so an event that arrives after the view has been destroyed is
    // dropped.
    Ref<PatcherLoaderView> viewRef(view);
    loader->onError.AddPersistentListener([viewRef](const PatcherErrorMessage& m) {
        if (PatcherLoaderView* v = viewRef.Get())
            v->OnError(m);
    });
    loader->onInternalError.AddPersistentListener([viewRef](const std::string& e) {
        if (PatcherLoaderView* v = viewRef.Get())
            v->OnInternalError(e);
    });
    loader->onProgressChanged.AddPersistentListener([viewRef](const PatcherProgress& p) {
        if (PatcherLoaderView* v = viewRef.Get())
            v->OnProgressChanged(p);
    });
    Ref<InstallAfterMainPackages> afterRef(after);
    Ref<PatcherLoader> loaderRef(loader);
    // Runs when the update is done and picks one way on. With package names present it starts
    // InstallPackages as a routine on the installer and does not call LoadGame itself; with an
    // empty list, or with the installer gone, it calls LoadGame. The list is read when the event
    // fires, so a change made after Build still counts.
    loader->onUpdated.AddPersistentListener([afterRef, loaderRef] {
        InstallAfterMainPackages* a = afterRef.Get();
        if (a && !a->packagesNames.empty())
            a->StartRoutine(a->InstallPackages());
        else if (PatcherLoader* l = loaderRef.Get())
            l->LoadGame();
    });
}

// Fills in the layout and hands texts and buttons to UpdateInfoWindow. No click handlers are
// attached here, so the component has to be given both buttons.
GameObject* UpdateScene::BuildUpdateWindow(GameObject& root, SceneServices& services) {
    const Config& config = services.config;
    GameObject* modal = UiFactory::Modal(root, "UpdateInfoWindow", cardWidth, 440);
    GameObject* card = Card(*modal);
    auto* window = modal->AddComponent<UpdateInfoWindow>();
    UiFactory::Label(*card, "Heading", config.GetString("update.title", "New content"),
                     {inner, 20, innerWidth, 44}, UiTheme::titleSize, UiTheme::text, Align::MiddleLeft, true);
    // The window's own label is the default, so it is kept when the settings have no entry.
    window->sizeLabel = config.GetString("update.size_label", window->sizeLabel);
    // Size and notes start empty, as their content is not known while the scene is built; the
    // window holds the labels to fill in.
    window->patchSizeText = UiFactory::Label(*card, "PatchSize", "", {inner, 70, innerWidth, 30},
                                             UiTheme::bodySize, UiTheme::muted, Align::MiddleLeft);
    Text* notes = UiFactory::Label(*card, "ReleaseNotes", "", {inner, 110, innerWidth, 220},
                                   UiTheme::bodySize, UiTheme::text, Align::UpperLeft);
    window->releaseNotesText = notes;
    // Two equal buttons with a gap of 16: (404 - 16) / 2 = 194, so the left one spans 28 to 222
    // and the right one 238 to 432.
    constexpr float half = (innerWidth - 16) / 2;
    window->cancelButton =
        UiFactory::MakeButton(*card, "CancelButton", config.GetString("update.decline", "Not now"),
                              {inner, 350, half, 60}, UiTheme::neutral);
    window->okButton = UiFactory::MakeButton(*card, "OkButton", config.GetString("update.take", "Update"),
                                             {inner + half + 16, 350, half, 60}, UiTheme::accent);
    return modal;
}

// Has a single button, with no way to decline. The view gets the application and the store link,
// which is read once here, so a later change in the settings does not reach an open window.
GameObject* UpdateScene::BuildRequiredWindow(GameObject& root, SceneServices& services) {
    const Config& config = services.config;
    GameObject* modal = UiFactory::Modal(root, "RequiredUpdateWindow", cardWidth, 330);
    GameObject* card = Card(*modal);
    auto* view = modal->AddComponent<RequiredUpdateMainBuildView>();
    view->application = &services.application;
    view->storeUrl = StoreUrl(services);
    UiFactory::Label(*card, "Heading", config.GetString("update.required_title", "Update Pixora"),
                     {inner, 20, innerWidth, 44}, UiTheme::titleSize, UiTheme::text, Align::MiddleLeft, true);
    UiFactory::Label(
        *card, "Body",
        config.GetString("update.required_body",
                         "The new content needs a newer version of the app. Get it from the store."),
        {inner, 76, innerWidth, 140}, UiTheme::bodySize, UiTheme::text, Align::UpperLeft);
    Button* store =
        UiFactory::MakeButton(*card, "StoreButton", config.GetString("update.store", "Open the store"),
                              {inner, 240, innerWidth, 60}, UiTheme::accent);
    Ref<RequiredUpdateMainBuildView> ref(view);
    // The click goes through the view's Close, and the view is the one holding the store link. The
    // Ref makes the click do nothing if the view is gone.
    store->onClick.AddPersistentListener([ref] {
        if (RequiredUpdateMainBuildView* v = ref.Get())
            v->Close();
    });
    return modal;
}

// The patcher's error with the ways on: trying the update again, playing
// the installed content, or a report of it to the developers (locked for a
// while after each).
GameObject* UpdateScene::BuildErrorWindow(GameObject& root, SceneServices& services) {
    const Config& config = services.config;
    GameObject* modal = UiFactory::Modal(root, "ErrorWindow", cardWidth, 400);
    GameObject* card = Card(*modal);
    // The component goes on the layer, where Build looks for it to connect it to the view and the
    // loader.
    auto* window = modal->AddComponent<ErrorWindow>();
    window->application = &services.application;
    UiFactory::Label(*card, "Heading", config.GetString("update.error_title", "The update failed"),
                     {inner, 20, innerWidth, 44}, UiTheme::titleSize, UiTheme::danger, Align::MiddleLeft,
                     true);
    window->errorText = UiFactory::Label(*card, "ErrorText", "", {inner, 76, innerWidth, 140},
                                         UiTheme::bodySize, UiTheme::text, Align::UpperLeft);
    constexpr float half = (innerWidth - 16) / 2;
    Button* report =
        UiFactory::MakeButton(*card, "ReportButton", config.GetString("panels.send_report", "Send report"),
                              {inner, 240, half, 60}, UiTheme::neutral);
    // Retry and play are handed to the window, while the report button stays a local and is wired
    // below, because its action belongs to the popup component.
    window->retryButton =
        UiFactory::MakeButton(*card, "RetryButton", config.GetString("update.retry", "Retry"),
                              {inner + half + 16, 240, half, 60}, UiTheme::neutral);
    window->playButton = UiFactory::MakeButton(
        *card, "PlayButton", config.GetString("update.play_installed", "Play with the installed content"),
        {inner, 316, innerWidth, 60}, UiTheme::accent);

    // The scene root serves as the sender's host and not this modal, because the modal is inactive
    // whenever the window is hidden.
    LoaderMainUpdatePopup& popup = UpdatePopupBuilder::Attach(*modal, root, services);
    Ref<LoaderMainUpdatePopup> ref(&popup);
    // Keeps the label and not its text, which is still empty at this point. The text is read at
    // the click, so the report carries the error shown at that moment.
    Ref<Text> errorText = window->errorText;
    Ref<Button> reportRef(report);
    // Needs both the popup and the error label; if either is gone the click sends nothing. The
    // button goes along as an argument, so SendErrorReport knows which one was pressed.
    report->onClick.AddPersistentListener([ref, errorText, reportRef] {
        LoaderMainUpdatePopup* p = ref.Get();
        if (p && errorText)
            p->SendErrorReport(errorText->text, reportRef.Get());
    });
    return modal;
}

} // namespace pixora
