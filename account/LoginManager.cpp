/*
 * Posts a name and password and turns the answer into a scene change or a refusal. The field
 * checks set flags that CheckAllToLogin joins with waitingForServer to set the button. LoginNow
 * raises waitingForServer and passes the result to Answered or Refused; Answered sends an answer
 * without a token to Refused too, so both failures restore the button alike. After a success the
 * flag stays raised through StartLoading.
 */
#include "account/LoginManager.h"

#include "account/AccountHandOver.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/UserLoginBody.h"
#include "protocol/records/Utf16Text.h"

namespace pixora {
namespace {

constexpr int loginEndpoint = 6;

} // namespace

void LoginManager::UsernameFieldCheck(const std::string& value) {
    usernameCheck = Utf16Text::Length(value) >= minUsername;
    AccountHandOver::PaintField(usernameField.Get(), usernameCheck, inactiveColor);
    CheckAllToLogin();
}

void LoginManager::PasswordFieldCheck(const std::string& value) {
    passwordCheck = Utf16Text::Length(value) >= minPassword;
    AccountHandOver::PaintField(passwordField.Get(), passwordCheck, inactiveColor);
    CheckAllToLogin();
}

void LoginManager::CheckAllToLogin() {
    if (Button* b = loginBtn.Get())
        b->SetInteractable(passwordCheck && usernameCheck && !waitingForServer);
}

void LoginManager::LoginNow() {
    if (waitingForServer)
        return;
    auto options =
        AccountHandOver::BeginRequest(requests, endpoints, loginEndpoint, serverRequestURL, loginBtn.Get());
    if (!options)
        return;
    // Raised only after the options exist, since the returns above leave no callback to lower it.
    waitingForServer = true;
    UserLoginBody body;
    body.credential = usernameField ? usernameField->GetText() : std::string();
    body.password = passwordField ? passwordField->GetText() : std::string();
    options->Body(body);

    Ref<LoginManager> self(this);
    requests->Post<User>(
        std::move(*options), AliveToken(),
        [self](std::shared_ptr<User> user) {
            if (LoginManager* me = self.Get())
                me->Answered(*user);
        },
        [self](const RequestError& error) {
            LoginManager* me = self.Get();
            if (!me)
                return;
            me->Refused(FailurePath::Begin(error, FailureLog::Error));
        });
}

void LoginManager::Answered(const User& user) {
    // Tested before userData is written, so an answer without a token changes neither userData nor
    // the stored token.
    if (!AccountHandOver::CarriesToken(user))
        return Refused("The server sent no sign-in token");
    userData = user;
    StartRoutine(StartLoading(0.8));
    // Clears the typed password once signed in. A field check set off by this cannot enable the
    // button, as waitingForServer is still raised.
    if (InputField* f = passwordField.Get())
        f->SetText("");
}

void LoginManager::Refused(const std::string& detail) {
    // Lowered first, because CheckAllToLogin keeps the button off while it is raised.
    waitingForServer = false;
    CheckAllToLogin();
    AccountHandOver::ShowRefusal(detail);
}

Routine LoginManager::StartLoading(double time) {
    // Stored before the wait, so the token is in place when the scene changes 0.8 s after a
    // sign-in.
    AccountHandOver::Store(encryptedPrefs, userData);
    co_await WaitSeconds(time);
    AccountHandOver::LoadGameScene(loadPatcherScene);
}

} // namespace pixora
