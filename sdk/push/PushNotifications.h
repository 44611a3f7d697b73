#pragma once

#include "sdk/push/PushLogLevel.h"

#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// Our layer over a push-notification service. The desktop has no such
// service, so this layer keeps what the game hands it (levels, consent,
// location sharing, application id, e-mail, external id, the permission
// prompt) and reports it to whoever asks; a phone build would forward the
// same calls to its platform service. One per process, like the service.
class PushNotifications {
public:
    // Log level of the service and the level of its messages it shows as alerts.
    void SetLogLevel(PushLogLevel logLevel, PushLogLevel alertLevel);
    // Whether the service must wait for the player's privacy consent.
    void SetRequiresUserPrivacyConsent(bool required);
    void SetLocationShared(bool shared);
    // Starts the service for an application id.
    void Initialize(std::string_view appId);
    void SetEmail(std::string_view email);
    void SetExternalUserId(std::string_view externalId);
    // Asks the player for permission to show push notifications.
    void PromptForPushNotifications();

    PushLogLevel LogLevel() const { return logLevel; }
    PushLogLevel AlertLevel() const { return alertLevel; }
    bool RequiresUserPrivacyConsent() const { return requiresConsent; }
    bool LocationShared() const { return locationShared; }
    bool Initialized() const { return initialized; }
    const std::string& AppId() const { return appId; }
    const std::string& Email() const { return email; }
    const std::string& ExternalUserId() const { return externalUserId; }
    int PromptCount() const { return prompts; }
    // The names of the calls received, in order ("SetLogLevel", "Initialize", ...).
    const std::vector<std::string>& Calls() const { return calls; }

private:
    PushLogLevel logLevel = PushLogLevel::Warn;
    PushLogLevel alertLevel = PushLogLevel::None;
    bool requiresConsent = false;
    bool locationShared = false;
    bool initialized = false;
    std::string appId;
    std::string email;
    std::string externalUserId;
    int prompts = 0;
    std::vector<std::string> calls;
};

} // namespace pixora
