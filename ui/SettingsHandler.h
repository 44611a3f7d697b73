#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <string>
#include <string_view>

namespace pixora {

class Application;
class Button;
class GameObject;
class PrefsStore;
class Text;

// The settings view: the haptic switch, the sound and music levels with a
// mute switch (stored and kept by SoundSettings), and the privacy-policy link. It opens
// from the game menu, closes with its own button or a tap that ends outside
// any interface, and starts closed.
//
// The haptic setting is the integer "Haptic" in the plain prefs: 1 for on, 0
// for off, absent for on (a player who never chose feels the pulses). The
// switch shows _hapticOn or _hapticOff for what is stored, and writing the
// setting updates the switch at once.
//
// Each level shows its percent between a - and a + that step it by
// SoundSettings::step; a step is heard at once (the mixer follows), and the
// button that would pass an end is not interactable there.
class SettingsHandler : public Behaviour {
public:
    static constexpr std::string_view HapticId = "Haptic";

    // --- Set in the scene. ---
    std::string _url;
    Ref<GameObject> _view;
    Ref<GameObject> _hapticOn;
    Ref<GameObject> _hapticOff;
    Ref<Text> _soundValue;
    Ref<Text> _musicValue;
    Ref<Button> _soundDown;
    Ref<Button> _soundUp;
    Ref<Button> _musicDown;
    Ref<Button> _musicUp;
    // Shown while muted, and while not.
    Ref<GameObject> _muteOn;
    Ref<GameObject> _muteOff;
    Application* application = nullptr;
    PrefsStore* prefs = nullptr;

    bool IsOpen() const { return _isOpen; }

    // Opens the view, or closes it when open.
    void OpenView();
    void CloseView();
    // Shows the stored settings: the haptic and mute switches and the levels.
    void UpdateView();
    // Store the setting (and give a pulse when switched on, so the player
    // feels what was chosen).
    void OnEnableHaptic();
    void OnDisableHaptic();
    void OpenPrivacyPolicy();
    void OnSoundDown();
    void OnSoundUp();
    void OnMusicDown();
    void OnMusicUp();
    void OnMute();
    void OnUnmute();

    static bool IsHaptic(const PrefsStore& store);
    static void SetHaptic(PrefsStore& store, bool on);

    void Awake() override;
    void LateUpdate() override;

private:
    void StepLevel(bool sounds, int delta);
    bool _isOpen = false;
};

} // namespace pixora
