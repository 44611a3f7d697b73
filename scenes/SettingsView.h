#pragma once

namespace pixora {

class SettingsHandler;
class UiUtils;
struct SceneServices;

// The settings view of the game scene: the haptic switch, the sound and music
// levels with the mute switch, the privacy-policy link and a close button on
// a card over a backdrop that closes it.
class SettingsView {
public:
    static SettingsHandler& Build(UiUtils& ui, SceneServices& services);
};

} // namespace pixora
