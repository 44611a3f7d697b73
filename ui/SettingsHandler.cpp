/*
 * The stored preference decides what the switch shows: the two switch handlers write it, then
 * UpdateView reads it back and picks the image. _isOpen is set together with the view's visibility
 * and lets LateUpdate ignore pointer releases while the view is closed.
 */
#include "ui/SettingsHandler.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "ui/HapticHandler.h"
#include "ui/UiHelper.h"

namespace pixora {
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
    // Without a store the switch shows off, whereas a store without the entry shows on.
    const bool on = prefs && IsHaptic(*prefs);
    GameObject::SetShown(_hapticOn, on);
    GameObject::SetShown(_hapticOff, !on);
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
