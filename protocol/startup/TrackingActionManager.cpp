/*
 * Opens the tracking-consent screen on iOS when the scene starts, and follows its request with a
 * sign-in notice. Start makes the screen and listens to its event; the event then starts LoadNext
 * as a routine on this object.
 */
#include "protocol/startup/TrackingActionManager.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "protocol/startup/TrackingScreenActionIos.h"
#include "ui/UiUtils.h"

namespace pixora {

void TrackingActionManager::Start() {
    LoadTrackingScreenOption();
}

void TrackingActionManager::LoadTrackingScreenOption() {
    if (!application || application->Platform() != RuntimePlatform::IOS) {
        Log::Info("Tracking status left alone: the platform is not iOS");
        return;
    }
    if (!contextScreenTemplate) {
        Log::Error("TrackingActionManager: no tracking-consent screen template is set");
        return;
    }
    GameObject* screen = contextScreenTemplate->Instantiate(&Object());
    auto* action = screen ? screen->GetComponentInChildren<TrackingScreenActionIos>(true) : nullptr;
    if (!action)
        return;
    // The screen checks the platform through its own application pointer; without this line its
    // button would only log a warning and the event would not be raised.
    action->application = application;
    Ref<TrackingActionManager> self(this);
    action->sentTrackingAuthorizationRequest.AddListener([self] {
        if (TrackingActionManager* me = self.Get())
            me->StartRoutine(me->LoadNext());
    });
}

Routine TrackingActionManager::LoadNext() {
    if (UiUtils* ui = UiUtils::Instance())
        ui->TopNotification("Ok, Now Sign In or Create your account!", 5, 0);
    // This await is what makes the function a coroutine, as its Routine return type needs.
    co_await NextFrame();
}

} // namespace pixora
