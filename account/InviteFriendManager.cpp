/*
 * Posts an invitation for the typed e-mail address and loads the active scene again on success.
 * EmailFieldCheck sets the flag from which CheckAllToRegister derives the state of the button and
 * its label. RegisterNow copies the answer into userData, and StartLoading reads it from there to
 * decide on the token and to greet. Only a refusal lowers waitingForServer; after a success it
 * stays raised while the scene reload is awaited.
 */
#include "account/InviteFriendManager.h"

#include "account/AccountHandOver.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "protocol/EndpointConfig.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/UserDataManager.h"
#include "protocol/records/EmailPattern.h"
#include "protocol/records/InviteFriendBody.h"
#include "ui/UiUtils.h"

namespace pixora {
namespace {

constexpr int inviteEndpoint = 5;

} // namespace

void InviteFriendManager::EmailFieldCheck(const std::string& value) {
    emailCheck = IsValid(value);
    AccountHandOver::PaintField(emailField.Get(), emailCheck, inactiveColor);
    if (GameObject* mark = emailCheckUI.Get())
        mark->SetActive(emailCheck);
    CheckAllToRegister();
}

bool InviteFriendManager::IsValid(const std::string& emailaddress) {
    return EmailPattern::Matches(emailaddress);
}

void InviteFriendManager::CheckAllToRegister() {
    // One value drives both the button and the label colour, so the two cannot disagree.
    bool usable = emailCheck && !waitingForServer;
    if (Button* b = inviteBtn.Get())
        b->SetInteractable(usable);
    if (Text* t = inviteBtnText.Get())
        t->color = usable ? activeTextColor : inactiveTextColor;
}

void InviteFriendManager::RegisterNow() {
    if (waitingForServer)
        return;
    auto options = AccountHandOver::BeginRequest(requests, endpoints, inviteEndpoint, "", inviteBtn.Get());
    if (!options)
        return;
    // Replaces the address from the endpoint table with one built from requestApi; the other
    // options stay. endpoints is not null here, as BeginRequest returns nothing without it.
    options->address = endpoints->apiData.BaseAddress(requestApi);
    waitingForServer = true;
    InviteFriendBody body;
    body.email = emailField ? emailField->GetText() : std::string();
    options->Body(body);

    Ref<InviteFriendManager> self(this);
    requests->Post<User>(
        std::move(*options), AliveToken(),
        [self](std::shared_ptr<User> user) {
            InviteFriendManager* me = self.Get();
            if (!me)
                return;
            // Copied before the routine starts, because StartLoading reads the member and not the
            // callback's pointer.
            me->userData = *user;
            me->StartRoutine(me->StartLoading(1.5));
            // waitingForServer is still raised, so the button stays off even if emptying the field
            // leads to a field check.
            if (InputField* f = me->emailField.Get())
                f->SetText("");
        },
        [self](const RequestError& error) {
            std::string detail = FailurePath::Begin(error, FailureLog::ErrorResponse);
            InviteFriendManager* me = self.Get();
            if (!me)
                return;
            // Must come before CheckAllToRegister, which would otherwise keep the button off.
            me->waitingForServer = false;
            me->CheckAllToRegister();
            if (UiUtils* ui = UiUtils::Instance())
                ui->TopNotification(detail + "!", 4, 0);
        });
}

// With player 7 signed in, an answer with id 7 and a token is taken; id 9, or id 7 with an empty
// token, is not. A signedInId of 0 means nobody is known, so even an answer with id 0 is turned
// down.
bool InviteFriendManager::TakesToken(const User& answer, int signedInId) {
    return signedInId != 0 && answer.id == signedInId && !answer.token.empty();
}

// Prefers the manager wired in the scene and falls back to the existing one. Without a manager or
// a user record the result is 0, which TakesToken refuses.
int InviteFriendManager::SignedInId() {
    UserDataManager* user = userDataManager ? userDataManager.Get() : UserDataManager::Existing();
    return user && user->userData ? user->userData->id : 0;
}

Routine InviteFriendManager::StartLoading(double time) {
    // Written for each successful answer, whether or not its token is taken below.
    if (encryptedPrefs)
        encryptedPrefs->SetInt(AccountHandOver::joinedKey, 1);
    if (TakesToken(userData, SignedInId()))
        AccountHandOver::StoreToken(encryptedPrefs, userData.token);
    else
        Log::Info("Invitation: the answer is not this player's own record with a token; the stored "
                  "sign-in stays");
    if (UiUtils* ui = UiUtils::Instance())
        ui->TopNotification("Welcome " + userData.username + "!", welcomeSeconds, 0);
    // The token is stored before this wait, so the reloaded scene finds it.
    co_await WaitSeconds(time);
    // The game scene follows itself: it loads afresh and validates the stored
    // sign-in (the scenes after it in the build are the start-up path).
    SceneManager& scenes = Engine::Current().Scenes();
    scenes.LoadScene(scenes.ActiveSceneIndex());
}

} // namespace pixora
