/*
 * Assembles the sign-in scene under the scene root: background, logo and title, then a sign-in
 * card and a registration card in the same place, with one of them active at a time. Build makes
 * both cards first, links them with switch buttons and picks the one to show from the stored
 * sign-in mark. Each card carries a manager component that receives the services, the fields and
 * the buttons, and field changes and clicks then call into that manager. Click sounds are attached
 * once the scene's buttons exist; the consent screen is passed on as a template and adds its own
 * button to the sounds.
 */
#include "scenes/SignInScene.h"

#include "protocol/SignOut.h"

#include "account/LoginManager.h"
#include "account/RegisterManager.h"
#include "account/UserLogSceneCheck.h"
#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "protocol/EndpointConfig.h"
#include "protocol/startup/TrackingActionManager.h"
#include "protocol/startup/TrackingScreenActionIos.h"
#include "scenes/AccountForm.h"
#include "scenes/SceneServices.h"
#include "scenes/SceneSounds.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "ui/SoundsManager.h"
#include "ui/UiUtils.h"

#include <string>

namespace pixora {
namespace {

using Align = Text::Alignment;

// Both cards share this place and width and differ in height alone. The centre line is 40 + 460 /
// 2 = 270, the same as that of the logo, 230 + 80 / 2.
constexpr float cardX = 40;
constexpr float cardY = 300;
constexpr float cardWidth = 460;
constexpr float inner = 28;
// 460 - 2 * 28 = 404, so content runs from x = 28 to x = 432 within a card.
constexpr float innerWidth = cardWidth - 2 * inner;

// Makes the frame common to both screens and returns it for the caller to fill. The heading takes
// y 20 to 64, so content starts below that; title is the default text for titleKey.
GameObject* Card(GameObject& parent, std::string_view name, float height, SceneServices& services,
                 std::string_view titleKey, std::string_view title) {
    GameObject* card = UiFactory::Place(parent, name, {cardX, cardY, cardWidth, height});
    UiFactory::Panel(*card, UiTheme::surface);
    UiFactory::Label(*card, "Heading", services.config.GetString(titleKey, title),
                     {inner, 20, innerWidth, 44}, UiTheme::titleSize, UiTheme::text, Align::MiddleLeft, true);
    return card;
}

// A quiet link-like button that switches to the other screen.
Button* SwitchButton(GameObject& card, std::string_view caption, float y, GameObject& hide,
                     GameObject& show) {
    Button* button =
        UiFactory::MakeButton(card, "SwitchButton", caption, {inner, y, innerWidth, 52}, UiTheme::neutral);
    // The click comes long after this function returns, so the handler keeps Refs and looks both
    // screens up again. A screen that is gone by then is skipped, and the other half of the switch
    // still runs.
    Ref<GameObject> from(&hide);
    Ref<GameObject> to(&show);
    // The old screen is hidden before the new one is shown, so the two cards are not active
    // together. The button sits on the card it hides, which is why each card needs a switch button
    // of its own.
    button->onClick.AddPersistentListener([from, to] {
        if (GameObject* f = from.Get())
            f->SetActive(false);
        if (GameObject* t = to.Get())
            t->SetActive(true);
    });
    return button;
}

} // namespace

void SignInScene::Build(Scene& scene, SceneServices& services) {
    GameObject& root = scene.Root();
    UiFactory::Fill(*UiFactory::Stretch(root, "Background"), UiTheme::background);

    auto* logo = UiFactory::Place(root, "Logo", {230, 96, 80, 80})->AddComponent<Image>();
    logo->sprite = "CellSoil";
    logo->raycastTarget = false;
    UiFactory::Label(root, "Title", "Pixora", {40, 184, 460, 60}, 44, UiTheme::text, Align::MiddleCenter,
                     true);
    UiFactory::Label(root, "Subtitle",
                     services.config.GetString("sign_in.subtitle", "Dig pixels together, one tap at a time"),
                     {40, 244, 460, 36}, UiTheme::bodySize, UiTheme::muted, Align::MiddleCenter);

    GameObject* signIn = BuildSignIn(root, services);
    GameObject* registration = BuildRegister(root, services);
    // Added here and not in the card builders, because each button needs both cards to exist. The
    // offsets follow the card heights: on the sign-in card the main button ends at 248 + 60 = 308,
    // this one spans 332 to 384, and 24 remain below it in a height of 408.
    SwitchButton(*signIn, services.config.GetString("sign_in.to_register", "New here? Create an account"),
                 332, *signIn, *registration);
    // The registration card keeps the same bottom gap: 486 + 52 = 538, which leaves 24 of its 562.
    // A change to a card's height or to its last row has to move this offset too.
    SwitchButton(*registration, services.config.GetString("sign_in.to_sign_in", "I have an account: sign in"),
                 486, *registration, *signIn);
    // A new player most likely comes to register, a player who signed in on
    // this device before to sign in; the other screen is one tap away.
    const bool returning = SignOut::SignedInBefore(&services.encryptedPrefs);
    // The two calls take opposite values, so exactly one screen is active at the start, and the
    // switch buttons keep it that way.
    signIn->SetActive(returning);
    registration->SetActive(!returning);

    SharedUi::Build(root, services, true, 0.0f);
    auto* check = GameObject::Create("UserLogSceneCheck", &root)->AddComponent<UserLogSceneCheck>();
    check->loadingLabel = services.config.GetString("texts.loading", "Loading...");
    check->encryptedPrefs = &services.encryptedPrefs;
    // Has to stay below the cards and the shared UI, so that their buttons exist when they are
    // listed. The inner Build call runs first, since its result is an argument of ListButtons.
    SceneSounds::ListButtons(root, SceneSounds::Build(root, services.config, services.prefs));
    auto* tracking =
        GameObject::Create("TrackingActionManager", &root)->AddComponent<TrackingActionManager>();
    tracking->application = &services.application;
    // Passes on a template and not a finished screen: the consent card is put together by the
    // template's function, apart from the objects built above.
    tracking->contextScreenTemplate = TrackingScreen(services);
}

std::shared_ptr<const Template> SignInScene::TrackingScreen(SceneServices& services) {
    // The template keeps this plain pointer, so the services must outlive it and whatever is made
    // from it. The settings are read when the function runs, not when the template is made.
    SceneServices* s = &services;
    return Template::Make("TrackingScreen", [s](GameObject& root) {
        const Config& config = s->config;
        // The root is not made by Place or Stretch, so it needs an explicit size, the whole
        // canvas, for the scrim to cover.
        root.Transform().SetSizeDelta({Engine::canvasWidth, Engine::canvasHeight});
        UiFactory::Fill(root, UiTheme::scrim);
        GameObject* card = UiFactory::Place(root, "Card", {40, 330, 460, 250});
        UiFactory::Panel(*card, UiTheme::surfaceRaised);
        UiFactory::Label(
            *card, "Body",
            config.GetString("sign_in.tracking_body",
                             "Pixora asks your permission to measure which ads bring new players."),
            {28, 24, 404, 110}, UiTheme::bodySize, UiTheme::text, Align::UpperLeft);
        // The component sits on the screen's root, and the button reaches it through the Ref
        // inside Bound, so a click after the screen is gone does nothing.
        auto* action = root.AddComponent<TrackingScreenActionIos>();
        action->application = &s->application;
        Button* go = UiFactory::MakeButton(*card, "ContinueButton",
                                           config.GetString("sign_in.tracking_continue", "Continue"),
                                           {28, 160, 404, 60}, UiTheme::accent);
        go->onClick.AddPersistentListener(
            UiFactory::Bound(*action, &TrackingScreenActionIos::RequestAuthorizationTracking));
        // Made after the scene's buttons were listed: it joins them here.
        if (SoundsManager* sounds = SoundsManager::Instance())
            sounds->ListButton(go);
    });
}

// Creates the card, then the manager as its child, then the widgets, and wires them last. The
// manager is given plain pointers into services, which therefore must outlive the scene.
GameObject* SignInScene::BuildSignIn(GameObject& parent, SceneServices& services) {
    GameObject* card = Card(parent, "SignInScreen", 408, services, "sign_in.sign_in_title", "Sign in");
    auto* login = GameObject::Create("LoginManager", card)->AddComponent<LoginManager>();
    login->serverRequestURL = services.endpoints.paths.login;
    login->requests = &services.requests;
    login->endpoints = &services.endpoints;
    login->encryptedPrefs = &services.encryptedPrefs;
    login->inactiveColor = AccountForm::refusedFace;

    InputField* user =
        AccountForm::LightField(*card, "UserName", "Username or e-mail", inner, 84, innerWidth);
    InputField* password =
        AccountForm::PasswordField(*card, "Password", "Password", inner, 160, innerWidth, services);
    Button* button =
        UiFactory::MakeButton(*card, "SignInButton", services.config.GetString("sign_in.sign_in", "Sign in"),
                              {inner, 248, innerWidth, 60}, UiTheme::accent);
    // Starts unusable because no field has been checked yet: the checks hang on onValueChanged and
    // first run when a field changes.
    button->SetInteractable(false);
    login->usernameField = user;
    login->passwordField = password;
    login->loginBtn = button;

    // The listeners go on after the manager has both fields and the button, so a check finds them
    // set from the first change on.
    user->onValueChanged.AddPersistentListener(UiFactory::Bound(*login, &LoginManager::UsernameFieldCheck));
    password->onValueChanged.AddPersistentListener(
        UiFactory::Bound(*login, &LoginManager::PasswordFieldCheck));
    button->onClick.AddPersistentListener(UiFactory::Bound(*login, &LoginManager::LoginNow));
    // Both fields submit through the same button, so Enter takes the same path to LoginNow as a
    // click and is held back while the button is unusable.
    AccountForm::SubmitWith(*user, *button);
    AccountForm::SubmitWith(*password, *button);
    return card;
}

// Same order as BuildSignIn, with more parts: three fields with a check mark each, the terms
// toggle and a hint line. The manager needs them assigned before its first check near the end.
GameObject* SignInScene::BuildRegister(GameObject& parent, SceneServices& services) {
    GameObject* card =
        Card(parent, "RegisterScreen", 562, services, "sign_in.register_title", "Create an account");
    auto* reg = GameObject::Create("RegisterManager", card)->AddComponent<RegisterManager>();
    reg->serverRequestURL = services.endpoints.paths.registration;
    reg->requests = &services.requests;
    reg->endpoints = &services.endpoints;
    reg->encryptedPrefs = &services.encryptedPrefs;
    reg->inactiveColor = AccountForm::refusedFace;
    reg->inactiveTextColor = AccountForm::disabledCaption;
    reg->activeTextColor = Color::White();

    // The 48 taken off leave a column for the check marks: a field ends at 28 + 356 = 384, while
    // the content area reaches to 432, the x handed to CheckMark. Each mark uses the y of its
    // field.
    constexpr float fieldWidth = innerWidth - 48;
    InputField* user = AccountForm::LightField(*card, "UserName", "Username", inner, 84, fieldWidth);
    InputField* email = AccountForm::LightField(*card, "Email", "E-mail", inner, 160, fieldWidth);
    InputField* password =
        AccountForm::PasswordField(*card, "Password", "Password", inner, 236, fieldWidth, services);
    reg->usernameField = user;
    reg->emailField = email;
    reg->passwordField = password;
    reg->usernameCheckUI = AccountForm::CheckMark(*card, "UserNameCheck", inner + innerWidth, 84);
    reg->emailCheckUI = AccountForm::CheckMark(*card, "EmailCheck", inner + innerWidth, 160);
    reg->passwordCheckUI = AccountForm::CheckMark(*card, "PasswordCheck", inner + innerWidth, 236);

    // The toggle is 36 high at y 320 and the label and button beside it are 44 high at 316, so the
    // row shares the centre line y = 338.
    Toggle* terms = TermsSwitch(*card, 320);
    UiFactory::Label(*card, "TermsLabel",
                     services.config.GetString("sign_in.terms_label", "I accept the terms"),
                     {inner + 48, 316, 240, 44}, UiTheme::bodySize, UiTheme::text);
    Button* read =
        UiFactory::MakeButton(*card, "TermsButton", services.config.GetString("sign_in.terms_read", "Read"),
                              {inner + innerWidth - 96, 316, 96, 44}, UiTheme::neutral);
    // UiUtils is looked up at the click and not captured, so it need not exist while the scene is
    // built; without an instance the click does nothing.
    read->onClick.AddPersistentListener([] {
        if (UiUtils* ui = UiUtils::Instance())
            ui->TermsLink();
    });
    reg->termsAcceptToggle = terms;
    // The manager's own text is passed as the default, so it stays in place when the settings hold
    // no entry for the key. The next two lines work alike.
    reg->usernameRefused = services.config.GetString("sign_in.username_refused", reg->usernameRefused);
    reg->emailRefused = services.config.GetString("sign_in.email_refused", reg->emailRefused);
    reg->passwordRefused = services.config.GetString("sign_in.password_refused", reg->passwordRefused);
    reg->fieldHint = UiFactory::Label(*card, "FieldHint", "", {inner, 362, innerWidth, 32},
                                      UiTheme::smallSize, UiTheme::warning, Align::MiddleLeft);
    reg->fieldHint->raycastTarget = false;

    Button* button = UiFactory::MakeButton(*card, "RegisterButton",
                                           services.config.GetString("sign_in.register", "Register"),
                                           {inner, 398, innerWidth, 60}, UiTheme::success);
    reg->registerBtn = button;
    // MakeButton puts the caption in a child named "Label". The result is used without a null
    // check, so that name must stay the same in both places.
    reg->registerBtnText = button->Object().FindChild("Label")->GetComponent<Text>();
    // Runs once before any input, with the same check the terms toggle triggers later. It has to
    // follow the assignments above, since the manager works on those widgets.
    reg->CheckAllToRegister();

    user->onValueChanged.AddPersistentListener(UiFactory::Bound(*reg, &RegisterManager::UsernameFieldCheck));
    email->onValueChanged.AddPersistentListener(UiFactory::Bound(*reg, &RegisterManager::EmailFieldCheck));
    password->onValueChanged.AddPersistentListener(
        UiFactory::Bound(*reg, &RegisterManager::PasswordFieldCheck));
    // Bound takes its parameters from the method, and CheckAllToRegister is called with none while
    // the toggle's event passes a bool. This lambda drops the value and keeps the same guard
    // through a Ref.
    Ref<RegisterManager> ref(reg);
    terms->onValueChanged.AddPersistentListener([ref](bool) {
        if (RegisterManager* r = ref.Get())
            r->CheckAllToRegister();
    });
    button->onClick.AddPersistentListener(UiFactory::Bound(*reg, &RegisterManager::RegisterNow));
    AccountForm::SubmitWith(*user, *button);
    AccountForm::SubmitWith(*email, *button);
    AccountForm::SubmitWith(*password, *button);
    return card;
}

// Builds a bare toggle without a caption; the caller places the label next to it. A margin of 4
// leaves the tick 36 - 2 * 4 = 28 wide and high.
Toggle* SignInScene::TermsSwitch(GameObject& parent, float y) {
    GameObject* box = UiFactory::Place(parent, "TermsToggle", {inner, y, 36, 36});
    auto* face = box->AddComponent<Image>();
    face->sprite = "InputField";
    face->color = Color::White();
    auto* toggle = box->AddComponent<Toggle>();
    GameObject* mark = UiFactory::Stretch(*box, "Checkmark", 4);
    auto* tick = mark->AddComponent<Image>();
    tick->sprite = "Check";
    tick->color = UiTheme::success;
    tick->raycastTarget = false;
    toggle->graphic = mark;
    // The terms start out not accepted. The mark is assigned first, so the toggle already has its
    // graphic when the value is set.
    toggle->SetIsOnWithoutNotify(false);
    return toggle;
}

} // namespace pixora
