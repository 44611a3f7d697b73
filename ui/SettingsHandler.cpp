#include "ui/SettingsHandler.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "ui/HapticHandler.h"
#include "ui/SoundSettings.h"
#include "ui/UiHelper.h"

#include <string>

namespace pixora {
namespace {

void ShowLevel(Text* value, Button* down, Button* up, int level, bool muted) {
    if (value) {
        value->text = std::to_string(level) + "%";
        // A level that a mute silences reads as such.
        value->color.a = muted ? 0.45f : 1.0f;
    }
    if (down)
        down->SetInteractable(level > 0);
    if (up)
        up->SetInteractable(level < SoundSettings::fullLevel);
}

} // namespace

bool SettingsHandler::IsHaptic(const PrefsStore& store) {
    // Any value other than 0 counts as on.
    return store.GetInt(HapticId, 1) != 0;
}

void SettingsHandler::SetHaptic(PrefsStore& store, bool on) {
    store.SetInt(HapticId, on ? 1 : 0);
}

void SettingsHandler::Awake() {
    CloseView();
    UpdateView();
}

void SettingsHandler::OpenView() {
    if (_isOpen) {
        CloseView();
        return;
    }
    GameObject::SetShown(_view, true);
    _isOpen = true;
    UpdateView();
}

void SettingsHandler::CloseView() {
    GameObject::SetShown(_view, false);
    _isOpen = false;
}

void SettingsHandler::UpdateView() {
    const bool on = prefs && IsHaptic(*prefs);
    GameObject::SetShown(_hapticOn, on);
    GameObject::SetShown(_hapticOff, !on);
    if (!prefs)
        return;
    const SoundSettings::Levels levels = SoundSettings::Read(*prefs);
    ShowLevel(_soundValue.Get(), _soundDown.Get(), _soundUp.Get(), levels.sounds, levels.muted);
    ShowLevel(_musicValue.Get(), _musicDown.Get(), _musicUp.Get(), levels.music, levels.muted);
    GameObject::SetShown(_muteOn, levels.muted);
    GameObject::SetShown(_muteOff, !levels.muted);
}

void SettingsHandler::StepLevel(bool sounds, int delta) {
    if (!prefs)
        return;
    const auto channel = sounds ? SoundSettings::Channel::Sounds : SoundSettings::Channel::Music;
    SoundSettings::SetLevel(*prefs, channel, SoundSettings::Level(*prefs, channel) + delta);
    UpdateView();
}

void SettingsHandler::OnSoundDown() {
    StepLevel(true, -SoundSettings::step);
}

void SettingsHandler::OnSoundUp() {
    StepLevel(true, SoundSettings::step);
}

void SettingsHandler::OnMusicDown() {
    StepLevel(false, -SoundSettings::step);
}

void SettingsHandler::OnMusicUp() {
    StepLevel(false, SoundSettings::step);
}

void SettingsHandler::OnMute() {
    if (!prefs)
        return;
    SoundSettings::SetMuted(*prefs, true);
    UpdateView();
}

void SettingsHandler::OnUnmute() {
    if (!prefs)
        return;
    SoundSettings::SetMuted(*prefs, false);
    UpdateView();
}

void SettingsHandler::OnEnableHaptic() {
    if (!prefs)
        return;
    SetHaptic(*prefs, true);
    UpdateView();
    // The pulse comes after the new value is stored, since SmallHaptic is given the same store.
    HapticHandler::SmallHaptic(*prefs);
}

void SettingsHandler::OnDisableHaptic() {
    if (!prefs)
        return;
    SetHaptic(*prefs, false);
    UpdateView();
}

void SettingsHandler::OpenPrivacyPolicy() {
    if (!application || _url.empty()) {
        Log::Warning("Settings: the privacy policy link is not configured");
        return;
    }
    application->OpenURL(_url);
}

// After the frame's clicks: a tap that ended on nothing of the interface
// closes the view; the switch is brought in step either way.
void SettingsHandler::LateUpdate() {
    if (!_isOpen || !Engine::Current().Events().PrimaryPointerReleasedThisFrame())
        return;
    // The tap that opened the view does not close it again in the same frame, as long as its
    // button is still under the pointer.
    if (!UiHelper::IsOnUi())
        CloseView();
    UpdateView();
}

} // namespace pixora
