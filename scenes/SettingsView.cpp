#include "scenes/SettingsView.h"

#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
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

constexpr float width = 420;
constexpr float height = 528;

// The listener keeps a Ref and looks the handler up at each press, so a press that finds no
// handler does nothing.
void Bind(Button* button, SettingsHandler& settings, void (SettingsHandler::*method)()) {
    Ref<SettingsHandler> ref(&settings);
    button->onClick.AddPersistentListener([ref, method] {
        if (SettingsHandler* s = ref.Get())
            (s->*method)();
    });
}

// A level row: its caption, then - (name + "Down"), the percent (name +
// "Value") and + (name + "Up"), large enough for a thumb.
void LevelRow(GameObject& card, const std::string& name, const std::string& caption, float y,
              SettingsHandler& settings, void (SettingsHandler::*down)(), void (SettingsHandler::*up)()) {
    UiFactory::Label(card, name + "Label", caption, {28, y + 6, 190, 36}, UiTheme::bodySize, UiTheme::text,
                     Align::MiddleLeft, true);
    Bind(UiFactory::MakeButton(card, name + "Down", "-", {width - 212, y, 56, 48}, UiTheme::neutral),
         settings, down);
    UiFactory::Label(card, name + "Value", "", {width - 156, y, 72, 48}, UiTheme::bodySize, UiTheme::text,
                     Align::MiddleCenter, true);
    Bind(UiFactory::MakeButton(card, name + "Up", "+", {width - 84, y, 56, 48}, UiTheme::neutral), settings,
         up);
}

} // namespace

SettingsHandler& SettingsView::Build(UiUtils& ui, SceneServices& services) {
    const Config& config = services.config;
    GameObject* view = MenuBuilder::Layer(ui, "SettingsView", width, height);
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
    Button* off = UiFactory::MakeButton(*card, "HapticOff", config.GetString("settings.off", "Off"),
                                        {width - 148, 86, 120, 48}, UiTheme::neutral);
    Bind(on, *settings, &SettingsHandler::OnDisableHaptic);
    Bind(off, *settings, &SettingsHandler::OnEnableHaptic);
    settings->_hapticOn = &on->Object();
    settings->_hapticOff = &off->Object();

    LevelRow(*card, "Sound", config.GetString("settings.sound", "Sound effects"), 172, *settings,
             &SettingsHandler::OnSoundDown, &SettingsHandler::OnSoundUp);
    settings->_soundValue = card->FindChild("SoundValue")->GetComponent<Text>();
    settings->_soundDown = card->FindChild("SoundDown")->GetComponent<Button>();
    settings->_soundUp = card->FindChild("SoundUp")->GetComponent<Button>();
    LevelRow(*card, "Music", config.GetString("settings.music", "Music"), 232, *settings,
             &SettingsHandler::OnMusicDown, &SettingsHandler::OnMusicUp);
    settings->_musicValue = card->FindChild("MusicValue")->GetComponent<Text>();
    settings->_musicDown = card->FindChild("MusicDown")->GetComponent<Button>();
    settings->_musicUp = card->FindChild("MusicUp")->GetComponent<Button>();

    UiFactory::Label(*card, "MuteLabel", config.GetString("settings.mute", "Mute all sounds"),
                     {28, 298, 220, 36}, UiTheme::bodySize, UiTheme::text, Align::MiddleLeft, true);
    Button* muted = UiFactory::MakeButton(*card, "MuteOn", config.GetString("settings.on", "On"),
                                          {width - 148, 292, 120, 48}, UiTheme::warning);
    Button* unmuted = UiFactory::MakeButton(*card, "MuteOff", config.GetString("settings.off", "Off"),
                                            {width - 148, 292, 120, 48}, UiTheme::neutral);
    Bind(muted, *settings, &SettingsHandler::OnUnmute);
    Bind(unmuted, *settings, &SettingsHandler::OnMute);
    settings->_muteOn = &muted->Object();
    settings->_muteOff = &unmuted->Object();

    Button* policy = UiFactory::MakeButton(*card, "PrivacyPolicyButton",
                                           config.GetString("settings.privacy_policy", "Privacy policy"),
                                           {28, 364, width - 56, 58}, UiTheme::neutral);
    Bind(policy, *settings, &SettingsHandler::OpenPrivacyPolicy);
    Button* close = UiFactory::MakeButton(*card, "CloseButton", config.GetString("game_scene.close", "Close"),
                                          {28, 442, width - 56, 58}, UiTheme::accent);
    Bind(close, *settings, &SettingsHandler::CloseView);
    Bind(view->FindChild("Background")->GetComponent<Button>(), *settings, &SettingsHandler::CloseView);
    return *settings;
}

} // namespace pixora
