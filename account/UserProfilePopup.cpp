/*
 * Fetches another player's profile, fills the popup with it, and offers a friend request and a
 * pre-filled mail to that player. UserFetchData posts the player's id, and its answer passes
 * through ShowUserProfile, which stores the record in userData. InviteUserAsFriend and ContactUser
 * read userData, so a profile has to be shown before either has a player to act on. Both requests
 * start through AccountHandOver::BeginRequest and end in callbacks that look the popup up again,
 * while refusals share one notice.
 */
#include "account/UserProfilePopup.h"

#include "account/AccountHandOver.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/UserIdBody.h"
#include "ui/UiUtils.h"

namespace pixora {
namespace {

constexpr int fetchEndpoint = 3;
constexpr int friendEndpoint = 4;

// A label, object or UiUtils that is not there is skipped in these helpers, so a scene may leave
// parts of the popup unset.
void SetText(const Ref<Text>& label, std::string value) {
    if (Text* t = label.Get())
        t->text = std::move(value);
}

void Show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get())
        o->SetActive(shown);
}

// A refusal of a profile request: the log line, then the server's detail as a
// notice for 4 s.
void Refused(const RequestError& error) {
    std::string detail = FailurePath::Begin(error, FailureLog::ErrorResponse);
    if (UiUtils* ui = UiUtils::Instance())
        ui->TopNotification(detail + "!", 4, 0);
}

void PersistentLoading(bool show, const std::string& text) {
    if (UiUtils* ui = UiUtils::Instance())
        ui->PersistentLoadingVoid(show, text, 0, nullptr);
}

} // namespace

void UserProfilePopup::UserFetchData(int userId) {
    auto options = AccountHandOver::BeginRequest(requests, endpoints, fetchEndpoint, "", nullptr);
    if (!options)
        return;
    // Raised after the options check, because a request that does not start has no callback to
    // take the overlay down again.
    PersistentLoading(true, loadingText);
    UserIdBody body;
    body.user_id = userId;
    options->Body(body);

    // The answer comes later, when the popup may be gone, so the callbacks hold a Ref and test it
    // instead of using this.
    Ref<UserProfilePopup> self(this);
    requests->Post<User>(
        std::move(*options), AliveToken(),
        [self](std::shared_ptr<User> user) {
            UserProfilePopup* me = self.Get();
            if (!me)
                return;
            PersistentLoading(false, me->loadingText);
            // Stopping here leaves userData and the labels on the profile shown before; going on
            // would display 0 coins as if the server had said so.
            if (!user->rewards) {
                Log::Warning(
                    "Profile: the server's answer carries no coin counts; the popup stays as it was");
                return;
            }
            me->ShowUserProfile(*user);
            Log::Info("Succesful User Fetched: " + user->username + " " +
                      RecordJson::Write(*user, RecordJson::Style::Indented));
        },
        [self](const RequestError& error) {
            if (UserProfilePopup* me = self.Get())
                PersistentLoading(false, me->loadingText);
            Refused(error);
        });
}

void UserProfilePopup::ShowUserProfile(const User& user) {
    Show(parentProfile, true);
    userData = user;
    // UserFetchData has already turned away records without rewards, but a direct caller may pass
    // one, and it shows as 0 and 0.
    const UserRewards rewards = user.rewards.value_or(UserRewards{});
    SetText(luckyCoins, std::to_string(rewards.coin_lucky));
    SetText(aurCoins, std::to_string(rewards.coin_aur));
    SetText(userName, user.username);
    // The state "idle" lights the idle indicator; other values, an empty one included, count as
    // active.
    UserActiveState(user.state != "idle");
}

void UserProfilePopup::UserActiveState(bool active) {
    Show(activeState, active);
    Show(inactiveState, !active);
}

void UserProfilePopup::InviteUserAsFriend() {
    // The button is handed to BeginRequest, and the failure callback below makes it pressable
    // again so the player can retry. The success callback leaves it as it is.
    auto options =
        AccountHandOver::BeginRequest(requests, endpoints, friendEndpoint, "", inviteFriendBtn.Get());
    if (!options)
        return;
    UserIdBody body;
    body.user_id = userData.id;
    options->Body(body);

    Ref<UserProfilePopup> self(this);
    requests->Post<std::string>(
        std::move(*options), AliveToken(),
        [self](std::shared_ptr<std::string> answer) {
            UserProfilePopup* me = self.Get();
            if (!me)
                return;
            // The answer is the asking player's own record; it is only logged.
            User record;
            // An answer that does not parse as a User is logged as the raw text.
            std::string shown = RecordJson::Read(*answer, record)
                                    ? RecordJson::Write(record, RecordJson::Style::Indented)
                                    : *answer;
            Log::Info("Succesful Reffered: " + me->userData.username + " " + shown);
        },
        [self](const RequestError& error) {
            if (UserProfilePopup* me = self.Get()) {
                if (Button* b = me->inviteFriendBtn.Get())
                    b->SetInteractable(true);
            }
            Refused(error);
        });
}

std::string UserProfilePopup::ContactAddress() const {
    const std::string& email = userData.email;
    // The last "@" splits the address, so an earlier one stays in the part before it and is
    // escaped there: "a@b@c" gives "a@b" and "c". The separating "@" is added back unescaped.
    size_t at = email.rfind('@');
    if (email.empty() || at == std::string::npos)
        return {};
    // The greeting prefers the name on the label and falls back to the stored record when the
    // scene has no label.
    std::string name = userName ? userName->text : userData.username;
    // The address is the server's text: escaped like subject and body, so no
    // "?" or "&" in it can add fields of its own to the mail.
    return "mailto:" + MyEscapeURL(std::string_view(email).substr(0, at)) + "@" +
           MyEscapeURL(std::string_view(email).substr(at + 1)) + "?subject=" + MyEscapeURL(mailSubject) +
           "&body=" + MyEscapeURL("Hello " + name + mailBody);
}

void UserProfilePopup::ContactUser() {
    std::string address = ContactAddress();
    // Tested before the application, so the player gets the notice even where no mail could be
    // opened.
    if (address.empty()) {
        if (UiUtils* ui = UiUtils::Instance())
            ui->TopNotification(noAddressText, 4, 0);
        return;
    }
    if (!application) {
        Log::Warning("Profile: no application to open the mail with");
        return;
    }
    application->OpenURL(address);
}

std::string UserProfilePopup::MyEscapeURL(std::string_view url) {
    return UiUtils::MyEscapeURL(url);
}

} // namespace pixora
