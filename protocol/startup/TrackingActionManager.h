#pragma once

#include "engine/SceneSingleton.h"
#include "engine/Template.h"

#include <memory>

namespace pixora {

class Application;

// Tracking consent in the sign-in scene. On iOS it shows the consent screen
// made from contextScreenTemplate and, once the request was sent, the
// notice that the player can now sign in. On every other platform the
// tracking status is left alone: a log line says so and nothing starts.
class TrackingActionManager : public SceneSingleton<TrackingActionManager> {
public:
    // --- Set in the scene. ---
    std::shared_ptr<const Template> contextScreenTemplate;
    Application* application = nullptr;

    void LoadTrackingScreenOption();
    // The notice after the consent request, then one frame.
    Routine LoadNext();

    void Start() override;
};

} // namespace pixora
