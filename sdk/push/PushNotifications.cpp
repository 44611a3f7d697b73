#include "sdk/push/PushNotifications.h"

#include "engine/Log.h"

namespace pixora {

void PushNotifications::SetLogLevel(PushLogLevel log, PushLogLevel alert) {
    logLevel = log;
    alertLevel = alert;
    calls.emplace_back("SetLogLevel");
}

void PushNotifications::SetRequiresUserPrivacyConsent(bool required) {
    requiresConsent = required;
    calls.emplace_back("SetRequiresUserPrivacyConsent");
}

void PushNotifications::SetLocationShared(bool shared) {
    locationShared = shared;
    calls.emplace_back("SetLocationShared");
}

void PushNotifications::Initialize(std::string_view id) {
    appId = id;
    calls.emplace_back("Initialize");
    if (appId.empty())
        Log::Warning("Push notifications: no application id is configured");
    // Said once: later initialisations (a validation after an error) only refresh the values.
    if (!initialized)
        Log::Info("Push notifications: no push service on this platform; registration is kept locally");
    initialized = true;
}

// The e-mail address and the external id are the player's data: kept, never logged.
void PushNotifications::SetEmail(std::string_view value) {
    email = value;
    calls.emplace_back("SetEmail");
}

void PushNotifications::SetExternalUserId(std::string_view value) {
    externalUserId = value;
    calls.emplace_back("SetExternalUserId");
}

void PushNotifications::PromptForPushNotifications() {
    ++prompts;
    calls.emplace_back("PromptForPushNotifications");
}

} // namespace pixora
