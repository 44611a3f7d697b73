/*
 * Puts together the object tree of the signed-in scene and hands its managers what they need from
 * the settings and services. Build runs the steps in a fixed order, because later ones look up by
 * name, or take pointers to, what earlier ones made, and because sibling order decides what draws
 * on top. The WebSystem, the UserDataManager and the UiUtils are the shared hubs: the builders
 * fill in their fields and bind buttons to their methods. Once the panels exist, two passes go
 * over the finished tree, one tying the no-fruits popup to the panels that hold it back, the other
 * moving cards out from under the notice bar.
 */
#include "scenes/GameScene.h"

#include "economy/EnergyJams.h"

#include "account/UserProfilePopup.h"
#include "avatars/CharactersManager.h"
#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "map/WebSystem.h"
#include "protocol/UserDataManager.h"
#include "scenes/AccountScreens.h"
#include "scenes/AdsBuilder.h"
#include "scenes/AvatarSceneBuilder.h"
#include "scenes/ContentPackageRow.h"
#include "scenes/EconomyHudBuilder.h"
#include "scenes/MapListMenuBuilder.h"
#include "scenes/MapSceneBuilder.h"
#include "scenes/MapViewBuilder.h"
#include "scenes/MenuBuilder.h"
#include "scenes/MiningHudBuilder.h"
#include "scenes/SceneServices.h"
#include "scenes/SceneSounds.h"
#include "scenes/SettingsView.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "sdk/content/ContentPatcher.h"
#include "sdk/push/PushLogLevel.h"
#include "ui/SettingsHandler.h"
#include "ui/SoundsManager.h"
#include "ui/TopNotificationScript.h"
#include "ui/UiUtils.h"

#include <functional>
#include <string>

namespace pixora {
namespace {

using Box = UiFactory::Box;
using Align = Text::Alignment;

// Reads a push log level by its name. An empty setting gives the fallback silently; text that does
// not parse also gives the fallback but leaves a warning, so a typing error in the settings shows
// in the log and does not stop the scene.
PushLogLevel Level(const Config& config, std::string_view key, PushLogLevel fallback) {
    std::string text = config.GetString(key);
    if (text.empty())
        return fallback;
    if (auto level = ParsePushLogLevel(text))
        return *level;
    Log::Warning("Settings: " + std::string(key) + " is not a push log level; using " +
                 std::string(PushLogLevelName(fallback)));
    return fallback;
}

// Builds one coin counter and hands its text back through value, so the caller can bind it
// straight to a field of the UserDataManager. Inside the 124 wide group the icon takes 0 to 32 and
// the count 40 to 124.
GameObject* Counter(GameObject& bar, std::string_view name, float x, Color tint, Ref<Text>& value) {
    GameObject* group = UiFactory::Place(bar, name, {x, 64, 124, 36});
    // A count too long for its place ends at the next counter.
    group->AddComponent<Mask>();
    auto* icon = UiFactory::Place(*group, "Icon", {0, 2, 32, 32})->AddComponent<Image>();
    icon->sprite = "IconCoin";
    icon->color = tint;
    icon->preserveAspect = true;
    value =
        UiFactory::Label(*group, "Value", "0", {40, 0, 84, 36}, 22, UiTheme::text, Align::MiddleLeft, true);
    // Kept on one line and aligned left, an overlong count loses its last digits at the mask's
    // edge and keeps its first ones.
    value->wrap = false;
    return group;
}

} // namespace

void GameScene::Build(Scene& scene, SceneServices& services) {
    GameObject& root = scene.Root();
    UiFactory::Fill(*UiFactory::Stretch(root, "Background"), UiTheme::background);

    auto* web = GameObject::Create("WebSystem", &root)->AddComponent<WebSystem>();
    web->requests = &services.requests;
    web->endpoints = &services.endpoints;
    web->miningFollow.idleSeconds = services.config.GetDouble("map_view.follow_idle_seconds", 1.5);
    // Only a positive seed is applied; zero or a negative value leaves the generator as it is. The
    // cast keeps the low 32 bits, so 4294967301 seeds the same as 5.
    if (const int64_t seed = services.config.GetInt("map.random_seed", 0); seed > 0)
        web->random.Seed(static_cast<uint32_t>(seed));
    auto* user = GameObject::Create("UserDataManager", &root)->AddComponent<UserDataManager>();
    user->webSystem = web;
    WireUserData(*user, services);

    // The map draws below the bars and every overlay: its area comes before them.
    GameObject* mapArea =
        UiFactory::Place(root, "MapArea", {0, mapTop, Engine::canvasWidth, Engine::canvasHeight - mapTop});
    // Must come before BuildMenu, which finds "TopBar" by name and uses it without a null check.
    BuildTopBar(root, *user, services.config.GetString("game_scene.profile", "Profile"));
    UiUtils* ui = SharedUi::Build(root, services, false, topBarHeight);
    SoundsManager& sounds = SceneSounds::Build(root, services.config, services.prefs);

    // The game scene shows its notices through its own presenter, below the
    // economy bar and the map's switches, so the counts stay readable and no
    // control is hidden while a notice stands.
    GameObject* bar = ui->notificationObject.Get();
    // y grows upwards, so the offset down is negative: 176 + 128 gives -304, while x stays as
    // SharedUi set it. KeepCardsClearOfNotices measures the bar later, so the move has to be done
    // before it runs.
    bar->Transform().SetAnchoredPosition(
        {bar->Transform().AnchoredPosition().x, -(mapTop + noticeBelowMapTop)});
    // The presenter sits on the bar it shows and reuses the bar's existing text; setting
    // topNotification then makes it the one the UiUtils holds.
    auto* presenter = bar->AddComponent<TopNotificationScript>();
    presenter->parentBase = bar;
    presenter->textValue = ui->notificationText;
    ui->topNotification = presenter;

    BuildProfilePanel(root, *ui, *user, services);
    BuildMenu(root, *ui, *user, services);

    MapSceneBuilder::Build(*mapArea, *ui, services, *web);
    MapViewBuilder::Build(*mapArea, services, *web);
    AvatarSceneBuilder::Build(*mapArea, services);
    // A tap on another player's avatar opens that player's profile.
    if (GameObject* avatars = mapArea->FindChild("CharactersManager"))
        avatars->GetComponent<CharactersManager>()->onAvatarTapped = [](int32_t userId) {
            // The popup is looked up when a tap comes, so the handler keeps no pointer from the
            // time of building.
            UserProfilePopup::Instance()->UserFetchData(userId);
        };
    EconomyHudBuilder::Build(root, *ui, services, *web);
    MapListMenuBuilder::Build(root, *mapArea, *ui, services, *web, user->devObjects);
    // The economy bar belongs with the top bar: below the overlays, the
    // notification bar and every panel of the UI layer.
    if (GameObject* economyBar = root.FindChild("EconomyBar"))
        economyBar->SetSiblingIndex(ui->Object().SiblingIndex());
    MiningHudBuilder::Build(root, *mapArea, services, *web, &sounds);
    // Both passes find panels by searching the finished UI layer, so they run after the builders
    // above. A panel added to the layer after this point would neither hold back the popup nor be
    // moved clear of the notices.
    KeepNoFruitsPopupAway(*ui);
    KeepCardsClearOfNotices(*ui);
    SceneSounds::ListButtons(root, sounds);
    // Ads cover everything while they show.
    AdsBuilder::Build(root, services);
}

// The no-fruits popup does not open by itself over the tutorial or a form.
void GameScene::KeepNoFruitsPopupAway(UiUtils& ui) {
    // EconomyHudBuilder makes the EnergyJams object, so this must run after it; with no instance
    // there is nothing to hold back.
    EnergyJams* jams = EnergyJams::Instance();
    if (!jams)
        return;
    // The names must match those the builders gave their panels. One that is not found is skipped
    // without a message, so renaming a panel means changing it here too.
    for (const char* name : {"TutorialPanel", "ChangePasswordScreen", "InviteFriendScreen",
                             "ProfileOpenerMenu", "MapToolsPanel", "Popup"}) {
        if (GameObject* panel = ui.Object().FindChild(name))
            jams->noFruitsPopupBlockers.emplace_back(panel);
    }
}

// The notice bar draws over the panels and menus: a notice often reports
// what the player just did in one. So every card below it that it would
// cover (the no-jams popup under "You need to have a energy jam!", the
// settings card) stands lower, just under the bar, when the screen has room
// for it there.
void GameScene::KeepCardsClearOfNotices(UiUtils& ui) {
    // The loop below compares sibling indices, which means something only if the bar is a direct
    // child of the same UI object as the layers.
    GameObject* bar = ui.notificationObject.Get();
    if (!bar || bar->Parent() != &ui.Object())
        return;
    constexpr float gap = 24.0f, bottomMargin = 12.0f;
    const Rect band = bar->Transform().WorldRect();
    const float bottom = ui.Object().Transform().WorldRect().YMin() + bottomMargin;
    // Relies on the children coming in sibling order: from the bar onwards layers draw over it, so
    // nothing there needs to move.
    for (GameObject* layer : ui.Object().BuiltChildren()) {
        if (layer->SiblingIndex() >= bar->SiblingIndex())
            break;
        GameObject* card = layer->FindChild("Card");
        if (!card)
            continue;
        const Rect rect = card->Transform().WorldRect();
        // With the bar from 600 to 656 and a card from 300 to 620, lift is 620 - (600 - 24) = 44.
        // The card moves to 256 to 576, which leaves the gap of 24 under the bar.
        const float lift = rect.YMax() - (band.YMin() - gap); // how far its top reaches over the bar's bottom
        // Three cases leave the card in place: its top is already clear of the bar and gap, it
        // stands wholly above the bar, or the move would push its lower edge past the bottom
        // margin. With the UI's lower edge at 0, a card from 40 to 620 would need to go down to
        // -4, below the limit of 12, so it stays.
        if (lift <= 0.0f || rect.YMin() > band.YMax() || rect.YMin() - lift < bottom)
            continue;
        // The lift comes from world rectangles but is taken off the anchored position as it is, so
        // both must share one scale.
        const Vector2 at = card->Transform().AnchoredPosition();
        card->Transform().SetAnchoredPosition({at.x, at.y - lift});
    }
}

// The top bar's menu: the account screens and whatever other rooms register.
void GameScene::BuildMenu(GameObject& root, UiUtils& ui, UserDataManager& user, SceneServices& services) {
    // The menu is built before its entries are added. MapListMenuBuilder adds its own entry later,
    // so Build has to call this method first.
    MenuBuilder::BuildGameMenu(*root.FindChild("TopBar"), ui, services);
    Ref<SettingsHandler> settings(&SettingsView::Build(ui, services));
    MenuBuilder::AddEntry("SettingsEntry", services.config.GetString("settings.title", "Settings"),
                          [settings] {
                              // The entry holds a Ref and asks it at each click, so a click after
                              // the view is gone does nothing.
                              if (SettingsHandler* s = settings.Get())
                                  s->OpenView();
                          });
    Ref<UserDataManager> ref(&user);
    // Runs the same call as the top bar's profile button, so a change to how the profile opens
    // belongs in both places.
    MenuBuilder::AddEntry("ProfileEntry", services.config.GetString("game_scene.profile", "Profile"), [ref] {
        if (UserDataManager* u = ref.Get())
            u->ValidateUser(true);
    });
    AccountScreens::Build(ui, user, services);
    // A support mail from the player's own mail program, with the last
    // server error as its body (or the invitation to describe the problem).
    Ref<UiUtils> uiRef(&ui);
    MenuBuilder::AddEntry("ReportMailEntry",
                          services.config.GetString("game_scene.report_mail", "Report a problem by mail"),
                          [uiRef] {
                              // The error is read at the click, not when the entry is built, so
                              // the mail carries the latest one; with none, an empty string is
                              // passed.
                              if (UiUtils* u = uiRef.Get())
                                  u->SendReport(u->errorMess.value_or(""));
                          });
}

// Copies the push settings into the manager and lends it pointers to the services. The manager
// does not own them, so the services must outlive the scene.
void GameScene::WireUserData(UserDataManager& user, SceneServices& services) {
    const Config& config = services.config;
    user.AppId = config.GetString("push.app_id");
    user.LogLevel = Level(config, "push.log_level", PushLogLevel::Warn);
    user.AlertLevel = Level(config, "push.alert_level", PushLogLevel::None);
    user.RequireUserConsent = config.GetBool("push.require_user_consent", false);
    user.ShareLocation = config.GetBool("push.share_location", false);
    user._logScene = config.GetString("scenes.sign_in", "LogScene");
    // Read once while the scene is built: the patcher's current version if there is a patcher,
    // otherwise the version the services carry.
    user.contentVersion =
        services.content ? services.content->CurrentVersion().Text() : services.contentVersion;
    user.application = &services.application;
    user.requests = &services.requests;
    user.endpoints = &services.endpoints;
    user.prefs = &services.prefs;
    user.encryptedPrefs = &services.encryptedPrefs;
    user.push = &services.push;
}

// Besides drawing the bar, this binds the texts for name, coins and version to the
// UserDataManager's fields. They start empty or at "0" until real values are put in.
void GameScene::BuildTopBar(GameObject& root, UserDataManager& user, const std::string& profileCaption) {
    GameObject* bar = UiFactory::Place(root, "TopBar", {0, 0, 540, topBarHeight});
    UiFactory::Fill(*bar, UiTheme::surface);

    GameObject* avatar = UiFactory::Place(*bar, "Avatar", {16, 18, 56, 56});
    auto* disc = avatar->AddComponent<Image>();
    disc->sprite = "Circle";
    disc->color = UiTheme::accent;
    auto* figure = UiFactory::Place(*avatar, "Figure", {10, 10, 36, 36})->AddComponent<Image>();
    figure->sprite = "Avatar";
    figure->raycastTarget = false;

    // The name has the row up to the menu button, in one line that a long
    // name runs out of; the developer badge sits under the avatar.
    GameObject* nameArea = UiFactory::Place(*bar, "NameArea", {84, 14, 206, 40});
    nameArea->AddComponent<Mask>();
    user.userName = UiFactory::AddText(*UiFactory::Stretch(*nameArea, "UserName"), "", 24, UiTheme::text,
                                       Align::MiddleLeft, true);
    user.userName->wrap = false;
    GameObject* badge = UiFactory::Place(*bar, "DevBadge", {14, 80, 60, 24});
    UiFactory::Panel(*badge, UiTheme::warning);
    UiFactory::AddText(*UiFactory::Stretch(*badge, "Text"), "DEV", UiTheme::smallSize, UiTheme::background,
                       Align::MiddleCenter, true);
    // Something meant for developers both starts inactive and joins devObjects, as the invited
    // friends button does too. Leaving out the first step would show it to everyone from the
    // start.
    badge->SetActive(false);
    user.devObjects.emplace_back(badge);

    Button* profile =
        UiFactory::MakeButton(*bar, "ProfileButton", profileCaption, {408, 16, 116, 44}, UiTheme::neutral);
    Ref<UserDataManager> ref(&user);
    profile->onClick.AddPersistentListener([ref] {
        if (UserDataManager* u = ref.Get())
            u->ValidateUser(true);
    });

    // The row is laid out edge to edge: the first counter ends at 84 + 124 = 208, the second runs
    // from 214 to 338, and the version label from 344 to 524. A wider counter would run into its
    // neighbour.
    Counter(*bar, "AurCoins", 84, Color::White(), user.aurCoins);
    Counter(*bar, "LuckyCoins", 214, UiTheme::coinLucky, user.luckyCoins);
    user.gameVersion = UiFactory::Label(*bar, "Version", "", {344, 66, 180, 32}, UiTheme::smallSize,
                                        UiTheme::muted, Align::MiddleRight);
}

void GameScene::BuildProfilePanel(GameObject& root, UiUtils& ui, UserDataManager& user,
                                  SceneServices& services) {
    // Needs the "UI" layer to be there already, so SharedUi::Build comes first.
    GameObject* layer = root.FindChild("UI");
    // The card is 440 wide with margins of 28, which leaves 384 for a full row, or two columns of
    // 184 at 28 and 228 with 16 between them.
    GameObject* panel = UiFactory::Modal(*layer, "ProfilePanel", 440, 560);
    GameObject* card = panel->FindChild("Card");
    UiFactory::Label(*card, "Title", services.config.GetString("game_scene.profile_title", "Profile"),
                     {28, 24, 384, 44}, UiTheme::titleSize, UiTheme::text, Align::MiddleCenter, true);

    Button* logOut = UiFactory::MakeButton(*card, "LogOutButton",
                                           services.config.GetString("game_scene.log_out", "Log Out"),
                                           {28, 88, 384, 58}, UiTheme::danger);
    UiFactory::OnClick(logOut, user, &UserDataManager::LogOutPopup);
    Button* invited =
        UiFactory::MakeButton(*card, "InvitedFriendsButton",
                              services.config.GetString("game_scene.invited_friends", "Invited friends"),
                              {28, 158, 184, 58}, UiTheme::warning);
    UiFactory::OnClick(invited, user, &UserDataManager::GetInvitedFriends);
    invited->Object().SetActive(false);
    user.devObjects.emplace_back(&invited->Object());
    AccountScreens::AddDeveloperOpener(*card, 228, 158, *panel, user, services);

    // One row of the link table: the button's name, its caption's settings key and fallback, the
    // UiUtils method it calls and its place on the card. The string views point at literals, so
    // they stay valid.
    struct Link {
        std::string_view name, key, fallback;
        void (UiUtils::*open)();
        Box box;
    };
    // Rows are 64 apart, a height of 52 and a gap of 12. A further row would need the package row
    // at 424 and the close button at 476 moved down, and the card has only 26 left under that
    // button.
    const Link links[] = {
        {"TermsButton", "game_scene.terms", "Terms", &UiUtils::TermsLink, {28, 244, 184, 52}},
        {"PrivacyButton", "game_scene.privacy", "Privacy", &UiUtils::PolicyLink, {228, 244, 184, 52}},
        {"SiteButton", "game_scene.site", "Site", &UiUtils::SiteLink, {28, 308, 184, 52}},
        {"SocialButton", "game_scene.social", "Social page", &UiUtils::InstaLink, {228, 308, 184, 52}},
        {"SupportMailButton",
         "game_scene.support_mail",
         "Write to support",
         &UiUtils::SendEmail,
         {28, 372, 384, 52}},
    };
    for (const Link& link : links) {
        Button* button = UiFactory::MakeButton(
            *card, link.name, services.config.GetString(link.key, link.fallback), link.box, UiTheme::neutral);
        UiFactory::OnClick(button, ui, link.open);
    }

    ContentPackageRow::Build(*card, ui, services, {28, 424, 384, 44});

    Button* close =
        UiFactory::MakeButton(*card, "CloseButton", services.config.GetString("game_scene.close", "Close"),
                              {28, 476, 384, 58}, UiTheme::accent);
    Ref<GameObject> panelRef(panel);
    // Closing only deactivates the panel, so the pointer in _profileUI stays good and the same
    // panel can be shown again.
    close->onClick.AddPersistentListener([panelRef] {
        if (GameObject* p = panelRef.Get())
            p->SetActive(false);
    });
    user._profileUI = panel;
    // Places the panel under the shared popup, so a popup raised while the panel is open is not
    // hidden behind it.
    SharedUi::InsertBelowPopup(ui, *panel);
}

} // namespace pixora
