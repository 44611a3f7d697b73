#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <string>
#include <string_view>

namespace pixora {

class Application;
class GameObject;
class PrefsStore;

// The settings view: the haptic switch and the privacy-policy link. It opens
// from the game menu, closes with its own button or a tap that ends outside
// any interface, and starts closed.
//
// The haptic setting is the integer "Haptic" in the plain prefs: 1 for on, 0
// for off, absent for on (a player who never chose feels the pulses). The
// switch shows _hapticOn or _hapticOff for what is stored, and writing the
// setting updates the switch at once.
class SettingsHandler : public Behaviour {
public:
    static constexpr std::string_view HapticId = "Haptic";

    // --- Set in the scene. ---
    std::string _url;
    Ref<GameObject> _view;
    Ref<GameObject> _hapticOn;
    Ref<GameObject> _hapticOff;
    Application* application = nullptr;
    PrefsStore* prefs = nullptr;

    bool IsOpen() const { return _isOpen; }

    // Opens the view, or closes it when open.
    void OpenView();
    void CloseView();
    // Shows _hapticOn or _hapticOff for the stored setting.
    void UpdateView();
    // Store the setting (and give a pulse when switched on, so the player
    // feels what was chosen).
    void OnEnableHaptic();
    void OnDisableHaptic();
    void OpenPrivacyPolicy();

    static bool IsHaptic(const PrefsStore& store);
    static void SetHaptic(PrefsStore& store, bool on);

    void Awake() override;
    void LateUpdate() override;

private:
    bool _isOpen = false;
};

} // namespace pixora
