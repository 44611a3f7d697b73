#include "protocol/UserDataManager.h"

#include "protocol/SignOut.h"

#include "economy/AdsManager.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "protocol/EndpointTable.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/AnswerCheck.h"
#include "protocol/records/PlayerIdBody.h"
#include "sdk/push/PushNotifications.h"
#include "ui/UiUtils.h"

#include <algorithm>

namespace pixora {
namespace {

constexpr std::string_view tokenKey = "UserTokenData";
constexpr std::string_view authorization = "Authorization";

// A label that is unset or already destroyed is skipped, so callers need no check of their own.
void SetText(const Ref<Text>& label, const std::string& value) {
    if (Text* t = label.Get())
        t->text = value;
}

} // namespace

// Enabling the component again must not repeat start-up, which would clear the headers and show
// the loading screen once more.
void UserDataManager::OnEnable() {
    if (startedUp)
        return;
    startedUp = true;
    StartUp();
}

// Covers only what the server calls and stores cannot do without. The application and push
// references are optional and are tested where they are used.
bool UserDataManager::Wired() const {
    if (requests && endpoints && encryptedPrefs && prefs)
        return true;
    Log::Error("UserDataManager: the scene did not hand it the request layer, endpoints and stores");
    return false;
}

void UserDataManager::StartUp() {
    if (UiUtils* ui = UiUtils::Instance())
        StartRoutine(ui->PersistentLoading(true, "Loading the Map...", 0.0, nullptr));
    std::string appVersion = application ? std::string(application->Version()) : std::string();
    SetText(gameVersion, appVersion + " - " + contentVersion);
    if (!Wired())
        return;
    // The headers are shared by the whole process, so entries from an earlier session are dropped
    // before the token is set.
    requests->Headers().Clear();
    userToken = "Bearer " + encryptedPrefs->GetString(tokenKey);
    // Has to precede ValidateUser, because the headers are copied into the request when it is
    // sent.
    requests->Headers().Set(authorization, userToken);
    ValidateUser(false);
}

// Until a validation has succeeded, gaining focus sends nothing, so it does not add a second call
// to the one from start-up.
void UserDataManager::OnApplicationFocus(bool hasFocus) {
    if (hasFocus && signedIn)
        ValidateUser(false);
}

void UserDataManager::ValidateUser(bool showProfile) {
    if (!Wired())
        return;
    auto options = EndpointTable::Options(1, *endpoints);
    if (!options)
        return;
    std::string address = options->address;
    Ref<UserDataManager> self(this);
    requests->Get<User>(
        std::move(*options), AliveToken(),
        [self, showProfile](std::shared_ptr<User> answer) {
            if (UserDataManager* me = self.Get())
                me->OnValidated(std::move(answer), showProfile);
        },
        [self, address](const RequestError& error) {
            UserDataManager* me = self.Get();
            if (!me)
                return;
            me->signedIn = false;
            std::string detail = FailurePath::Begin(error);
            if (FailurePath::NotAuthenticated(error, detail))
                return me->SignOutUnknownToken();
            // The panel's text is what a problem report sends: the address and
            // the failure. The body stays in the log line above; in the text it
            // would make every failure a new error (and the report usable again).
            if (UiUtils* ui = UiUtils::Instance())
                ui->ServerErrorState(true, "Uri: " + address + " | " + error.message, error.status == 0);
        });
}

void UserDataManager::OnValidated(std::shared_ptr<User> answer, bool showProfile) {
    // The top bar reads the coin counters unconditionally: an answer without
    // them is faulty and changes nothing.
    if (!AnswerCheck("User").Present(answer->rewards, "rewards").Ok())
        return;
    if (showProfile) {
        if (GameObject* profile = _profileUI.Get())
            profile->SetActive(true);
    }
    userData = std::move(answer);
    // Runs while signedIn still has its old value, which SetUserData uses to tell a new sign-in
    // from a refresh. It also puts the map and user ids into WebSystem before StartAppSystem asks
    // for the data.
    SetUserData();
    if (!signedIn)
        StartAppSystem();
    signedIn = true;
}

void UserDataManager::SetUserData() {
    if (!userData)
        return;
    WebSystem* web = webSystem ? webSystem.Get() : WebSystem::Instance();
    // The server may have read the player before a join under way reached
    // it: the map being joined stays the one shown, synced and mined on.
    if (!web->JoinInFlight())
        web->mapId = userData->loc_map_id;
    else if (web->mapId != userData->loc_map_id)
        Log::Info("UserDataManager: map " + std::to_string(web->mapId) +
                  " is being joined; the validation's map " + std::to_string(userData->loc_map_id) +
                  " is not taken");
    web->userId = userData->id;
    SetText(userName, userData->username);
    ShowCoins();
    if (userData->dev && !signedIn) {
        if (UiUtils* ui = UiUtils::Instance())
            StartRoutine(ui->ShowTopNotification("Developer Mode is Active!", 4.0, 6.0));
    }
    for (const Ref<GameObject>& object : devObjects) {
        if (GameObject* o = object.Get())
            o->SetActive(userData->dev);
    }
}

// A counter with coins still flying to it keeps its old text, so the number does not jump ahead of
// the animation. CoinsLanded calls this again once a flight ends.
void UserDataManager::ShowCoins() {
    if (!userData || !userData->rewards)
        return;
    if (aurFlights == 0)
        SetText(aurCoins, std::to_string(userData->rewards->coin_aur));
    if (luckyFlights == 0)
        SetText(luckyCoins, std::to_string(userData->rewards->coin_lucky));
}

// Gives take-off and landing the same counter for a reward. An unknown name gives null, which both
// callers ignore.
int32_t* UserDataManager::Flights(std::string_view reward) {
    if (reward == "Aur Coin")
        return &aurFlights;
    if (reward == "Lucky Coin")
        return &luckyFlights;
    return nullptr;
}

void UserDataManager::CoinsTakeOff(std::string_view reward) {
    if (int32_t* flights = Flights(reward))
        ++*flights;
}

// With two Aur flights in the air, the first landing leaves 1 and the label unchanged; the second
// leaves 0 and the label is updated. The count is held at 0 or above, so a landing without a
// take-off cannot make it negative and block the label.
void UserDataManager::CoinsLanded(std::string_view reward) {
    int32_t* flights = Flights(reward);
    if (!flights)
        return;
    *flights = std::max(0, *flights - 1);
    // The last validation may have come before the server counted the
    // coins, or while they flew: show it, then the server's count now.
    ShowCoins();
    ValidateUser(false);
}

void UserDataManager::StartAppSystem() {
    SetPushIds();
    if (userData)
        AdsManager::Instance()->InitiateAdsAndAnalytics(*userData);
    WebSystem* web = webSystem ? webSystem.Get() : WebSystem::Instance();
    web->GetAllData();
}

// Without a push service the device setup is skipped, but the player id still goes to the server.
void UserDataManager::SetPushIds() {
    if (!userData)
        return;
    std::string playerId = std::to_string(userData->id);
    if (push) {
        push->SetLogLevel(LogLevel, AlertLevel);
        push->SetRequiresUserPrivacyConsent(RequireUserConsent);
        push->SetLocationShared(ShareLocation);
        push->Initialize(AppId);
        push->SetEmail(userData->email);
        push->SetExternalUserId(playerId);
        push->PromptForPushNotifications();
    }
    if (!endpoints)
        return;
    // A request list without entry 9 is a configuration fault, logged by the list.
    if (auto uri = endpoints->apiData.ListAddress(9))
        PlayerIdRequest(*uri, playerId);
}

void UserDataManager::PlayerIdRequest(const std::string& uri, const std::string& playerId) {
    if (!Wired())
        return;
    auto options = EndpointTable::Options(15, *endpoints);
    if (!options)
        return;
    // Replaces the address that Options resolved with the caller's; from SetPushIds both come from
    // list entry 9.
    options->address = uri;
    options->Body(PlayerIdBody{playerId});
    requests->Post<PlayerIdBody>(
        std::move(*options), AliveToken(),
        [playerId](std::shared_ptr<PlayerIdBody>) { Log::Info("Set Player Id: " + playerId); },
        NoticeOnFailure());
}

void UserDataManager::GetInvitedFriends() {
    if (!Wired())
        return;
    auto options = EndpointTable::Options(2, *endpoints);
    if (!options)
        return;
    // The null success means the answer text is dropped and only a failure shows anything.
    requests->Get<std::string>(std::move(*options), AliveToken(), nullptr, NoticeOnFailure());
}

// Captures a Ref instead of a bare pointer, because the continuation runs later, when this object
// may be gone.
std::function<void(const RequestError& error)> UserDataManager::NoticeOnFailure() {
    Ref<UserDataManager> self(this);
    return [self](const RequestError& error) {
        std::string detail = FailurePath::Begin(error);
        if (!self.Get())
            return;
        if (UiUtils* ui = UiUtils::Instance())
            ui->TopNotification(detail + "!", 4.0, 0.0);
    };
}

void UserDataManager::LogOutPopup() {
    UiUtils* ui = UiUtils::Instance();
    if (!ui)
        return;
    // The popup can stay open longer than this object lives, so its button goes through a Ref.
    Ref<UserDataManager> self(this);
    ui->ShowPopup(
        true, "You want to Log Out?",
        [self] {
            if (UserDataManager* me = self.Get())
                me->StartRoutine(me->LogOut());
        },
        true);
}

void UserDataManager::SignOutUnknownToken() {
    signedIn = false;
    if (signingOut)
        return;
    signingOut = true;
    StartRoutine(LogOut());
}

Routine UserDataManager::LogOut() {
    if (UiUtils* ui = UiUtils::Instance())
        ui->PersistentLoadingVoid(true, "Back to Login...", 0.0, nullptr);
    co_await WaitSeconds(1.0);
    SignOut::ErasePrefs(encryptedPrefs);
    if (requests)
        requests->Headers().Clear();
    Engine::Current().Scenes().LoadScene(_logScene);
}

} // namespace pixora
