#include "protocol/startup/TrackingScreenActionIos.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace pixora {

void TrackingScreenActionIos::RequestAuthorizationTracking() {
    if (!application || application->Platform() != RuntimePlatform::IOS) {
        Log::Warning("Tracking authorization is only requested on iOS; this platform is not iOS");
        return;
    }
    // This engine has no system consent dialog: the player's tap on the
    // screen is the request, and the screen closes.
    Log::Info("Tracking authorization request sent");
    Object().SetActive(false);
    sentTrackingAuthorizationRequest.Invoke();
}

} // namespace pixora
