#pragma once

#include "engine/Behaviour.h"

#include <string>

namespace pixora {

class PrefsStore;

// The sign-in scene's first decision: a player with a stored sign-in token
// goes straight on to the game scene after a short "Loading..." overlay;
// anyone else gets the sign-in and registration screens.
class UserLogSceneCheck : public Behaviour {
public:
    static constexpr double storedTokenDelay = 0.8;
    static constexpr double backToUpdateDelay = 1.0;

    // --- Set in the scene. ---
    bool loadPatcherScene = true;
    std::string loadingLabel = "Loading...";
    PrefsStore* encryptedPrefs = nullptr;

    // The game scene (content scene 1, or the next in the build).
    void LoadNextScene();
    // After "Back to update window..." for 1 s: the game scene through the
    // content loader, or else the scene named sceneName.
    void LoadScene(const std::string& sceneName);

    void Start() override;
};

} // namespace pixora
