#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "protocol/records/User.h"
#include "sdk/push/PushLogLevel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

struct RequestError;

class Application;
class GameObject;
class PrefsStore;
class PushNotifications;
class RequestLayer;
class Text;
class WebSystem;
struct EndpointConfig;

// The signed-in state of the game scene. When first enabled it installs the
// stored token as the bearer header of every game-server request and
// validates the player; it keeps the validated record, shows the name, coins
// and developer objects, starts the app's systems once at the first
// successful validation, registers the player for push notifications, and
// signs the player out (erasing both preference stores) when asked or when
// the server no longer accepts the token.
class UserDataManager : public SceneSingleton<UserDataManager> {
public:
    // --- Set in the scene. ---
    // Application id of the push-notification service.
    std::string AppId;
    PushLogLevel LogLevel = PushLogLevel::Warn;
    PushLogLevel AlertLevel = PushLogLevel::None;
    bool RequireUserConsent = false;
    bool ShareLocation = false;
    Ref<WebSystem> webSystem;
    // The profile panel, shown after a validation that asked for it.
    Ref<GameObject> _profileUI;
    // The sign-in scene, loaded at sign-out.
    std::string _logScene;
    Ref<Text> userName;
    Ref<Text> gameVersion;
    Ref<Text> aurCoins;
    Ref<Text> luckyCoins;
    // Shown only to developers.
    std::vector<Ref<GameObject>> devObjects;
    // The content version the content patcher reports, for the version label.
    std::string contentVersion;
    Application* application = nullptr;
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;
    PrefsStore* prefs = nullptr;
    PrefsStore* encryptedPrefs = nullptr;
    PushNotifications* push = nullptr;

    // --- State. ---
    // "Bearer " + the stored token: the "Authorization" header's value.
    std::string userToken;
    // True after a successful validation, false after a failed one.
    bool signedIn = false;
    bool signingOut = false;
    // The record of the last successful validation; none before it.
    std::shared_ptr<const User> userData;
    // Flights of coins on their way to each top-bar counter: while one
    // flies, the counter keeps the value it shows.
    int32_t aurFlights = 0;
    int32_t luckyFlights = 0;

    // Validates the player (3 repeats 3 s apart on network failure); with
    // showProfile the profile panel opens on success.
    void ValidateUser(bool showProfile);
    // Applies userData to the map world and the top bar.
    void SetUserData();
    // A mined pixel's coins ("Aur Coin" or "Lucky Coin") fly to the top bar:
    // the counter keeps its value while they fly; as they land it shows the
    // count the server gives (the player is validated again).
    void CoinsTakeOff(std::string_view reward);
    void CoinsLanded(std::string_view reward);
    // Starts push registration, ads and analytics, and the map world.
    void StartAppSystem();
    // Configures the push-notification service and registers the player.
    void SetPushIds();
    // Registers playerId as this player's push target at uri.
    void PlayerIdRequest(const std::string& uri, const std::string& playerId);
    // Asks for the players this one invited; the answer is not used.
    void GetInvitedFriends();
    // Asks for confirmation, then signs out.
    void LogOutPopup();
    // Signs out: both preference stores erased, back to the sign-in scene.
    Routine LogOut();
    // The server no longer knows the token (a validation, or a request of
    // play, answered 401): signs out, once however many requests tell.
    void SignOutUnknownToken();

    void OnEnable() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    void StartUp();
    bool Wired() const;
    void OnValidated(std::shared_ptr<User> answer, bool showProfile);
    // The flights of a coin reward name; nullptr for other names.
    int32_t* Flights(std::string_view reward);
    // The validated coin counts, on the counters no coins fly to.
    void ShowCoins();
    // A failure handler for the side requests: the server's detail as a top notice.
    std::function<void(const RequestError& error)> NoticeOnFailure();

    bool startedUp = false;
};

} // namespace pixora
