#include "scenes/SignInScene.h"

#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "scenes/SceneServices.h"
#include "scenes/SharedUi.h"
#include "scenes/SignInPlaceholder.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"

#include <string>

namespace pixora {
namespace {

using Align = Text::Alignment;
using Type = InputField::ContentType;

} // namespace

void SignInScene::Build(Scene& scene, SceneServices& services) {
    const Config& config = services.config;
    auto caption = [&config](std::string_view key, std::string_view fallback) {
        return config.GetString(key, fallback);
    };
    GameObject& root = scene.Root();
    UiFactory::Fill(*UiFactory::Stretch(root, "Background"), UiTheme::background);

    GameObject* logo = UiFactory::Place(root, "Logo", {230, 120, 80, 80});
    auto* disc = logo->AddComponent<Image>();
    disc->sprite = "CellSoil";
    disc->raycastTarget = false;
    UiFactory::Label(root, "Title", "Pixora", {40, 212, 460, 60}, 44, UiTheme::text, Align::MiddleCenter, true);
    UiFactory::Label(root, "Subtitle", caption("sign_in_placeholder.subtitle", "Sign in to mine with everyone"),
                     {40, 272, 460, 36}, UiTheme::bodySize, UiTheme::muted, Align::MiddleCenter);

    GameObject* card = UiFactory::Place(root, "Form", {40, 336, 460, 420});
    UiFactory::Panel(*card, UiTheme::surface);
    auto* placeholder = GameObject::Create("SignIn", &root)->AddComponent<SignInPlaceholder>();
    placeholder->userField = UiFactory::Field(*card, "UserName", caption("sign_in_placeholder.user", "Username"),
                                              {28, 28, 404, 60});
    placeholder->passwordField = UiFactory::Field(
        *card, "Password", caption("sign_in_placeholder.password", "Password"), {28, 104, 404, 60}, Type::Password);
    placeholder->emailField = UiFactory::Field(*card, "Email",
                                               caption("sign_in_placeholder.email", "E-mail (to register)"),
                                               {28, 180, 404, 60}, Type::EmailAddress);
    Button* signIn = UiFactory::MakeButton(*card, "SignInButton", caption("sign_in_placeholder.sign_in", "Sign in"),
                                           {28, 268, 196, 60}, UiTheme::accent);
    Button* registration = UiFactory::MakeButton(
        *card, "RegisterButton", caption("sign_in_placeholder.register", "Register"), {236, 268, 196, 60},
        UiTheme::neutral);
    placeholder->status = UiFactory::Label(*card, "Status", "", {28, 344, 404, 48}, UiTheme::smallSize,
                                           UiTheme::muted, Align::MiddleCenter);
    placeholder->signInButton = signIn;
    placeholder->registerButton = registration;
    placeholder->gameScene = config.GetString("scenes.game", "GameScene");
    placeholder->requests = &services.requests;
    placeholder->endpoints = &services.endpoints;
    placeholder->encryptedPrefs = &services.encryptedPrefs;

    Ref<SignInPlaceholder> ref(placeholder);
    signIn->onClick.AddPersistentListener([ref] {
        if (SignInPlaceholder* p = ref.Get())
            p->SignIn();
    });
    registration->onClick.AddPersistentListener([ref] {
        if (SignInPlaceholder* p = ref.Get())
            p->Register();
    });

    SharedUi::Build(root, services, true, 0.0f);
}

} // namespace pixora
