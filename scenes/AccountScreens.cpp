/*
 * Builds the account screens in code: change password, invite a friend, the player profile, and a
 * small screen that opens a profile by id. For each screen but the last, a manager component is
 * added, given its services and widgets, and then bound to the widgets' events. Screens are opened
 * by name, through menu entries for the first two and a developer button for the id screen. Button
 * handlers that reach other objects hold Refs, since they run long after the build has returned.
 */
#include "scenes/AccountScreens.h"

#include "account/ChangePasswordManager.h"
#include "account/InviteFriendManager.h"
#include "account/UserProfilePopup.h"
#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/EndpointConfig.h"
#include "protocol/UserDataManager.h"
#include "scenes/AccountForm.h"
#include "scenes/MenuBuilder.h"
#include "scenes/SceneServices.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "ui/UIMenus.h"
#include "ui/UiUtils.h"

#include <charconv>
#include <string>

namespace pixora {
namespace {

using Align = Text::Alignment;

constexpr float cardWidth = 460;
constexpr float inner = 28;
// 460 less 28 on each side leaves 404, so full-width content runs from 28 to 432.
constexpr float innerWidth = cardWidth - 2 * inner;

std::string Caption(SceneServices& services, std::string_view key, std::string_view fallback) {
    // The key is looked up under the account_screens prefix, so "invite" reads
    // "account_screens.invite", and fallback is used when the config has no such text.
    return services.config.GetString("account_screens." + std::string(key), fallback);
}

// Returns the whole menu and not the card: components go on the menu, while widgets go on its
// child named "Card". That child must exist under this name, because it is used here and by the
// callers straight away.
GameObject* Screen(UiUtils& ui, std::string_view name, float height, SceneServices& services,
                   std::string_view titleKey, std::string_view title) {
    GameObject* screen = MenuBuilder::Menu(ui, name, cardWidth, height);
    GameObject* card = screen->FindChild("Card");
    UiFactory::Label(*card, "Title", Caption(services, titleKey, title), {inner, 20, innerWidth, 44},
                     UiTheme::titleSize, UiTheme::text, Align::MiddleLeft, true);
    return screen;
}

void CloseButton(GameObject& card, GameObject& screen, float y, SceneServices& services) {
    Button* close =
        UiFactory::MakeButton(card, "CloseButton", services.config.GetString("game_scene.close", "Close"),
                              {inner, y, innerWidth, 52}, UiTheme::neutral);
    // Hides the whole screen; hiding only the card would leave the rest of the menu showing.
    AccountForm::HidesOnClick(*close, screen);
}

// A coin tile of the profile: caption, coin icon and the count.
Text* CoinTile(GameObject& card, std::string_view name, std::string_view caption, float x, Color tint) {
    // Two tiles of 184 fit the inner width of 404 with a gap of 36: the callers place them at 28
    // to 212 and at 248 to 432.
    GameObject* tile = UiFactory::Place(card, name, {x, 128, 184, 92});
    UiFactory::Panel(*tile, UiTheme::surface);
    UiFactory::Label(*tile, "Caption", caption, {16, 8, 152, 28}, UiTheme::smallSize, UiTheme::muted);
    auto* icon = UiFactory::Place(*tile, "Icon", {16, 44, 36, 36})->AddComponent<Image>();
    icon->sprite = "IconCoin";
    icon->color = tint;
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    Text* value = UiFactory::Label(*tile, "Value", "0", {60, 40, 116, 44}, UiTheme::titleSize, UiTheme::text,
                                   Align::MiddleLeft, true);
    // Keeps a long count on one line, as the tile has height for only one.
    value->wrap = false;
    return value;
}

// One of the two state indicators: a coloured dot and its word.
GameObject* StateBadge(GameObject& card, std::string_view name, std::string_view word, Color dot) {
    // Both badges are placed on the same spot beside the avatar and start hidden, so at most one
    // should be active at a time or their words overlap.
    GameObject* badge = UiFactory::Place(card, name, {124, 72, 200, 32});
    auto* circle = UiFactory::Place(*badge, "Dot", {0, 8, 16, 16})->AddComponent<Image>();
    circle->sprite = "Circle";
    circle->color = dot;
    circle->raycastTarget = false;
    UiFactory::Label(*badge, "Word", word, {26, 0, 174, 32}, UiTheme::bodySize, dot);
    badge->SetActive(false);
    return badge;
}

} // namespace

// The profile popup is built before the screen that opens it by id. Only the two screens a player
// opens directly get a menu entry; the profile and its opener do not.
void AccountScreens::Build(UiUtils& ui, UserDataManager& user, SceneServices& services) {
    BuildChangePassword(ui, services);
    BuildInviteFriend(ui, user, services);
    BuildProfile(ui, services);
    BuildProfileOpener(ui, services);
    MenuBuilder::AddEntry("ChangePasswordEntry",
                          Caption(services, "change_password_title", "Change password"),
                          std::string(changePassword));
    MenuBuilder::AddEntry("InviteFriendEntry", Caption(services, "invite_title", "Invite a friend"),
                          std::string(inviteFriend));
}

void AccountScreens::AddDeveloperOpener(GameObject& card, float x, float y, GameObject& panel,
                                        UserDataManager& user, SceneServices& services) {
    Button* button =
        UiFactory::MakeButton(card, "ProfileOpenerButton", Caption(services, "open_profile", "Open profile"),
                              {x, y, 184, 58}, UiTheme::warning);
    // The panel that holds the button is hidden before the opener menu is shown, so the two do not
    // lie over each other.
    Ref<GameObject> from(&panel);
    button->onClick.AddPersistentListener([from] {
        if (GameObject* p = from.Get())
            p->SetActive(false);
        if (UIMenus* menus = UIMenus::Instance())
            menus->OpenMenuByName(profileOpener, true);
    });
    // The button starts hidden and joins user.devObjects; nothing here shows it, so whoever
    // handles that list decides when it appears.
    button->Object().SetActive(false);
    user.devObjects.emplace_back(&button->Object());
}

void AccountScreens::BuildChangePassword(UiUtils& ui, SceneServices& services) {
    GameObject* screen =
        Screen(ui, changePassword, 540, services, "change_password_title", "Change password");
    GameObject* card = screen->FindChild("Card");
    auto* manager = screen->AddComponent<ChangePasswordManager>();
    manager->serverRequestURL = services.endpoints.paths.changePassword;
    manager->requests = &services.requests;
    manager->endpoints = &services.endpoints;
    manager->inactiveColor = AccountForm::refusedFace;
    // The manager's own text is passed as the fallback, so a text missing from the config leaves
    // the default as it was.
    manager->successText = Caption(services, "password_changed", manager->successText);
    manager->loadingText = services.config.GetString("texts.loading", manager->loadingText);

    // Fields are 60 high and placed 72 apart, which leaves 12 between them. The last ends at 356,
    // the confirm button runs from 384 to 444 and the close button from 460 to 512, so the card of
    // 540 keeps 28 at the bottom. A new row means moving everything below it and raising the card
    // height.
    InputField* name =
        AccountForm::LightField(*card, "UserName", "Username or e-mail", inner, 80, innerWidth);
    InputField* current =
        AccountForm::PasswordField(*card, "Password", "Current password", inner, 152, innerWidth, services);
    InputField* fresh =
        AccountForm::PasswordField(*card, "NewPassword", "New password", inner, 224, innerWidth, services);
    InputField* confirm = AccountForm::PasswordField(*card, "NewPassConfirm", "Confirm new password", inner,
                                                     296, innerWidth, services);
    Button* button =
        UiFactory::MakeButton(*card, "ConfirmButton", Caption(services, "change_password", "Change password"),
                              {inner, 384, innerWidth, 60}, UiTheme::accent);
    // Starts unusable because the fields are still empty; Enter in a field has no effect until it
    // is made interactable.
    button->SetInteractable(false);
    CloseButton(*card, *screen, 460, services);

    // The manager gets its widgets before the listeners are added, so no check can run while one
    // of these pointers is still unset.
    manager->usernameField = name;
    manager->passwordField = current;
    manager->NewPasswordField = fresh;
    manager->NewPassConfirmField = confirm;
    manager->loginBtn = button;
    name->onValueChanged.AddPersistentListener(
        UiFactory::Bound(*manager, &ChangePasswordManager::UsernameFieldCheck));
    current->onValueChanged.AddPersistentListener(
        UiFactory::Bound(*manager, &ChangePasswordManager::PasswordFieldCheck));
    fresh->onValueChanged.AddPersistentListener(
        UiFactory::Bound(*manager, &ChangePasswordManager::NewPasswordFieldCheck));
    confirm->onValueChanged.AddPersistentListener(
        UiFactory::Bound(*manager, &ChangePasswordManager::NewPassConfirmFieldCheck));
    button->onClick.AddPersistentListener(
        UiFactory::Bound(*manager, &ChangePasswordManager::ChangePasswordNow));
    // Enter in any of the four fields presses the same button, so it passes through the same
    // usable state as a click.
    for (InputField* field : {name, current, fresh, confirm})
        AccountForm::SubmitWith(*field, *button);
}

void AccountScreens::BuildInviteFriend(UiUtils& ui, UserDataManager& user, SceneServices& services) {
    GameObject* screen = Screen(ui, inviteFriend, 392, services, "invite_title", "Invite a friend");
    GameObject* card = screen->FindChild("Card");
    auto* manager = screen->AddComponent<InviteFriendManager>();
    manager->requestApi = services.endpoints.paths.inviteFriend;
    manager->requests = &services.requests;
    manager->endpoints = &services.endpoints;
    manager->encryptedPrefs = &services.encryptedPrefs;
    manager->userDataManager = &user;
    manager->inactiveColor = AccountForm::refusedFace;
    manager->inactiveTextColor = AccountForm::disabledCaption;
    manager->activeTextColor = Color::White();

    Text* hint = UiFactory::Label(
        *card, "Hint", Caption(services, "invite_hint", "Send a friend an invitation to dig with you."),
        {inner, 68, innerWidth, 52}, UiTheme::bodySize, UiTheme::muted);
    hint->wrap = true;
    // The field gives up 48 of the inner width for the check mark: it ends at 384, and the mark
    // runs from 396 to 432 in the same row.
    InputField* email =
        AccountForm::LightField(*card, "Email", "Friend's e-mail", inner, 128, innerWidth - 48);
    manager->emailField = email;
    manager->emailCheckUI = AccountForm::CheckMark(*card, "EmailCheck", inner + innerWidth, 128);
    Button* button =
        UiFactory::MakeButton(*card, "InviteButton", Caption(services, "invite", "Send invitation"),
                              {inner, 216, innerWidth, 60}, UiTheme::success);
    manager->inviteBtn = button;
    // The caption's Text is handed over separately so that it can be recoloured along with the
    // button's state. It relies on the button having a child named "Label".
    manager->inviteBtnText = button->Object().FindChild("Label")->GetComponent<Text>();
    // Comes after the field, check mark, button and caption have been handed over, and before any
    // typing can raise onValueChanged, so the form is checked once in its empty state.
    manager->CheckAllToRegister();
    CloseButton(*card, *screen, 300, services);

    email->onValueChanged.AddPersistentListener(
        UiFactory::Bound(*manager, &InviteFriendManager::EmailFieldCheck));
    button->onClick.AddPersistentListener(UiFactory::Bound(*manager, &InviteFriendManager::RegisterNow));
    AccountForm::SubmitWith(*email, *button);
}

void AccountScreens::BuildProfile(UiUtils& ui, SceneServices& services) {
    // Built from the plain menu and not through Screen, because the player's name takes the place
    // of a fixed title.
    GameObject* screen = MenuBuilder::Menu(ui, profile, cardWidth, 452);
    GameObject* card = screen->FindChild("Card");
    auto* popup = screen->AddComponent<UserProfilePopup>();
    popup->parentProfile = screen;
    popup->application = &services.application;
    popup->requests = &services.requests;
    popup->endpoints = &services.endpoints;
    popup->loadingText = services.config.GetString("texts.loading", popup->loadingText);
    popup->mailSubject = Caption(services, "mail_subject", popup->mailSubject);
    popup->mailBody = Caption(services, "mail_body", popup->mailBody);
    popup->noAddressText = Caption(services, "no_address", popup->noAddressText);

    GameObject* avatar = UiFactory::Place(*card, "Avatar", {inner, 24, 80, 80});
    auto* disc = avatar->AddComponent<Image>();
    disc->sprite = "Circle";
    disc->color = UiTheme::accent;
    // 14 on each side of a figure of 52 fills the disc of 80 exactly, which centres it.
    auto* figure = UiFactory::Place(*avatar, "Figure", {14, 14, 52, 52})->AddComponent<Image>();
    figure->sprite = "Avatar";
    figure->raycastTarget = false;
    // The name starts empty, 16 to the right of the avatar that ends at 108, and reaches the inner
    // edge at 432. Wrapping is off because the state badge begins at 72, right where the name's
    // box ends.
    popup->userName = UiFactory::Label(*card, "UserName", "", {124, 28, 308, 44}, UiTheme::titleSize,
                                       UiTheme::text, Align::MiddleLeft, true);
    popup->userName->wrap = false;
    popup->activeState =
        StateBadge(*card, "ActiveState", Caption(services, "active", "Active"), UiTheme::success);
    popup->inactiveState =
        StateBadge(*card, "InactiveState", Caption(services, "idle", "Idle"), UiTheme::muted);

    popup->aurCoins =
        CoinTile(*card, "AurCoins", Caption(services, "aur_coins", "Aur Coins"), inner, Color::White());
    // Placed from the right edge, 28 + 404 - 184 = 248, so the tile stays aligned with the buttons
    // below if the card width changes.
    popup->luckyCoins = CoinTile(*card, "LuckyCoins", Caption(services, "lucky_coins", "Lucky Coins"),
                                 inner + innerWidth - 184, UiTheme::coinLucky);

    Button* invite = UiFactory::MakeButton(*card, "InviteFriendButton",
                                           Caption(services, "invite_as_friend", "Invite as friend"),
                                           {inner, 240, innerWidth, 56}, UiTheme::accent);
    invite->onClick.AddPersistentListener(UiFactory::Bound(*popup, &UserProfilePopup::InviteUserAsFriend));
    popup->inviteFriendBtn = invite;
    Button* contact =
        UiFactory::MakeButton(*card, "ContactButton", Caption(services, "contact", "Write a mail"),
                              {inner, 308, innerWidth, 56}, UiTheme::neutral);
    contact->onClick.AddPersistentListener(UiFactory::Bound(*popup, &UserProfilePopup::ContactUser));
    CloseButton(*card, *screen, 376, services);
}

void AccountScreens::BuildProfileOpener(UiUtils& ui, SceneServices& services) {
    GameObject* menu = Screen(ui, profileOpener, 236, services, "open_profile", "Open profile");
    GameObject* card = menu->FindChild("Card");
    // The field and button share one row: 28 to 218 for the id, a gap of 16, then 234 to 432 for
    // the button.
    InputField* id = AccountForm::LightField(*card, "PlayerId", "Player id", inner, 80, 190);
    Button* open = UiFactory::MakeButton(*card, "OpenProfileButton", Caption(services, "open", "Open"),
                                         {inner + 206, 80, innerWidth - 206, 60}, UiTheme::warning);
    CloseButton(*card, *menu, 160, services);
    // Read once at build time and copied into the handler, which cannot refer to this function's
    // locals after it returns.
    std::string refused = Caption(services, "player_id_refused", "Type a player id (a whole number)");
    Ref<InputField> field(id);
    Ref<GameObject> menuRef(menu);
    open->onClick.AddPersistentListener([field, menuRef, refused] {
        InputField* f = field.Get();
        std::string text = f ? f->GetText() : std::string();
        int userId = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), userId);
        // The whole text must be one positive int. "42" passes; "12a" stops early, so end falls
        // short; " 7" and "+7" fail because from_chars skips neither spaces nor a plus sign;
        // "99999999999" is out of range for a 32-bit int; "0" and "-3" parse but are not above
        // zero. A refused id leaves the menu open for another try.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || userId <= 0) {
            if (UiUtils* u = UiUtils::Instance())
                u->TopNotification(refused, 4, 0);
            return;
        }
        if (GameObject* m = menuRef.Get())
            m->SetActive(false);
        // Needs a live UserProfilePopup instance when the button is pressed; BuildProfile is what
        // adds the component.
        UserProfilePopup::Instance()->UserFetchData(userId);
    });
    AccountForm::SubmitWith(*id, *open);
}

} // namespace pixora
