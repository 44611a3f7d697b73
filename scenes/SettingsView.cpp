/*
 * Builds the card with the haptic switch and the privacy-policy button, and wires its buttons to a
 * SettingsHandler. MenuBuilder supplies the layer, from which the card and the backdrop are
 * fetched by name. The handler sits on its own object next to the layer and receives the view, the
 * policy address, the application and the preference store as fields.
 */
#include "scenes/SettingsView.h"

#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "scenes/MenuBuilder.h"
#include "scenes/SceneServices.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "ui/SettingsHandler.h"
#include "ui/UiUtils.h"

#include <string>

namespace pixora {
namespace {

using Align = Text::Alignment;

// Card width, from which the rows are derived: a full row starts at x 28 and is 420 - 56 = 364
// wide, which leaves 28 on either side.
constexpr float width = 420;

// The listener keeps a Ref and looks the handler up at each press, so a press that finds no
// handler does nothing.
void Bind(Button* button, SettingsHandler& settings, void (SettingsHandler::*method)()) {
    Ref<SettingsHandler> ref(&settings);
    button->onClick.AddPersistentListener([ref, method] {
        if (SettingsHandler* s = ref.Get())
            (s->*method)();
    });
}

} // namespace

SettingsHandler& SettingsView::Build(UiUtils& ui, SceneServices& services) {
    const Config& config = services.config;
    GameObject* view = MenuBuilder::Layer(ui, "SettingsView", width, 350);
    GameObject* card = view->FindChild("Card");
    // The handler stays active while its view is hidden.
    auto* settings = GameObject::Create("SettingsHandler", &ui.Object())->AddComponent<SettingsHandler>();
    settings->_view = view;
    settings->_url = config.GetString("links.privacy_policy_url");
    settings->application = &services.application;
    settings->prefs = &services.prefs;

    UiFactory::Label(*card, "Title", config.GetString("settings.title", "Settings"), {28, 24, width - 56, 44},
                     UiTheme::titleSize, UiTheme::text, Align::MiddleCenter, true);
    UiFactory::Label(*card, "HapticLabel", config.GetString("settings.haptic", "Haptic"), {28, 92, 220, 36},
                     UiTheme::bodySize, UiTheme::text, Align::MiddleLeft, true);
    UiFactory::Label(*card, "HapticHint",
                     config.GetString("settings.haptic_hint", "A short rumble where the device has one"),
                     {28, 128, width - 56, 30}, UiTheme::smallSize, UiTheme::muted, Align::MiddleLeft);
    // The switch shows what is stored; a press turns it the other way.
    Button* on = UiFactory::MakeButton(*card, "HapticOn", config.GetString("settings.on", "On"),
                                       {width - 148, 86, 120, 48}, UiTheme::success);
    // Both buttons take the same rectangle, from x 420 - 148 = 272 to 392, so one has to be hidden
    // while the other shows. The handler gets both objects below for that.
    Button* off = UiFactory::MakeButton(*card, "HapticOff", config.GetString("settings.off", "Off"),
                                        {width - 148, 86, 120, 48}, UiTheme::neutral);
    // Each caption names the present state, so its press calls the method for the opposite one.
    // Pairing On with OnEnableHaptic would leave the setting as it is.
    Bind(on, *settings, &SettingsHandler::OnDisableHaptic);
    Bind(off, *settings, &SettingsHandler::OnEnableHaptic);
    settings->_hapticOn = &on->Object();
    settings->_hapticOff = &off->Object();

    Button* policy = UiFactory::MakeButton(*card, "PrivacyPolicyButton",
                                           config.GetString("settings.privacy_policy", "Privacy policy"),
                                           {28, 186, width - 56, 58}, UiTheme::neutral);
    Bind(policy, *settings, &SettingsHandler::OpenPrivacyPolicy);
    Button* close = UiFactory::MakeButton(*card, "CloseButton", config.GetString("game_scene.close", "Close"),
                                          {28, 264, width - 56, 58}, UiTheme::accent);
    Bind(close, *settings, &SettingsHandler::CloseView);
    // The backdrop closes the view just as the close button does. It is found by the name
    // Background, so a rename in MenuBuilder must be repeated here.
    Bind(view->FindChild("Background")->GetComponent<Button>(), *settings, &SettingsHandler::CloseView);
    return *settings;
}

} // namespace pixora
