#pragma once

#include "engine/SceneSingleton.h"
#include "engine/ui/Event.h"

namespace pixora {

class Application;

// The tracking-consent screen. Only iOS asks for tracking consent; elsewhere
// the request is not made and a warning says so.
class TrackingScreenActionIos : public SceneSingleton<TrackingScreenActionIos> {
public:
    // --- Set in the scene. ---
    Application* application = nullptr;

    // Raised after the consent request was sent (iOS).
    Event<> sentTrackingAuthorizationRequest;

    // Bound to the screen's button.
    void RequestAuthorizationTracking();
};

} // namespace pixora
