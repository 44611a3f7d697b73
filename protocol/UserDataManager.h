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
    // The record of the last successful validation; none before it.
    std::shared_ptr<const User> userData;
    // The top bar's coin counts, and the coins flying to them (a validation
    // during a flight already counts them: they show when they land).
    struct CoinCounter {
        int64_t shown = 0;
        int64_t flying = 0;
    };
    CoinCounter aurCounter;
    CoinCounter luckyCounter;

    // Validates the player (3 repeats 3 s apart on network failure); with
    // showProfile the profile panel opens on success.
    void ValidateUser(bool showProfile);
    // Applies userData to the map world and the top bar.
    void SetUserData();
    // A mined pixel's coins ("Aur Coin" or "Lucky Coin") fly to the top bar:
    // the counter keeps its value while they fly and adds them as they land.
    void CoinsTakeOff(std::string_view reward, int32_t amount);
    void CoinsLanded(std::string_view reward, int32_t amount);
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

    void OnEnable() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    void StartUp();
    bool Wired() const;
    void OnValidated(std::shared_ptr<User> answer, bool showProfile);
    // The counter of a coin reward name; nullptr for other names.
    CoinCounter* Counter(std::string_view reward);
    void ShowCoins();
    // A failure handler for the side requests: the server's detail as a top notice.
    std::function<void(const RequestError& error)> NoticeOnFailure();

    bool startedUp = false;
};

} // namespace pixora
