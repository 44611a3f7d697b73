/*
 * Takes the player from a stored token or a filled-in form to the game scene. Start looks for a
 * token first; otherwise SignIn and Register send the field contents to the server, and both end
 * in Signed or Failed. Signed stores the token before it loads the scene, while Failed releases
 * the buttons and shows a popup. SetBusy locks both buttons during a request, so no second one can
 * be started from them.
 */
#include "scenes/SignInPlaceholder.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "protocol/EndpointTable.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/User.h"
#include "protocol/records/UserJsonReq.h"
#include "protocol/records/UserLoginBody.h"
#include "ui/UiUtils.h"

namespace pixora {
namespace {

// A field that is not set reads as empty text, so the request still goes out.
std::string TextOf(const Ref<InputField>& field) { return field ? field->GetText() : std::string(); }

} // namespace

// Only the presence of the key counts, whatever its value. Without a store or a token the form
// simply waits for the player.
void SignInPlaceholder::Start() {
    if (encryptedPrefs && encryptedPrefs->HasKey(tokenKey))
        StartRoutine(MoveOn());
}

Routine SignInPlaceholder::MoveOn() {
    SetBusy(true, "Signed in. Loading the game...");
    // The pause keeps the status line readable, for 0.8 seconds by default, before the scene
    // changes.
    co_await WaitSeconds(storedTokenDelay);
    Engine::Current().Scenes().LoadScene(gameScene);
}

void SignInPlaceholder::SetBusy(bool busy, const std::string& line) {
    if (Button* b = signInButton.Get())
        b->SetInteractable(!busy);
    if (Button* b = registerButton.Get())
        b->SetInteractable(!busy);
    if (Text* t = status.Get())
        t->text = line;
}

void SignInPlaceholder::SignIn() {
    if (!requests || !endpoints)
        return;
    // The number picks the endpoint. If the table gives no options, the method leaves before
    // SetBusy, so the buttons stay usable.
    auto options = EndpointTable::Options(6, *endpoints);
    if (!options)
        return;
    options->Body(UserLoginBody{TextOf(userField), TextOf(passwordField)});
    SetBusy(true, "Signing in...");
    Ref<SignInPlaceholder> self(this);
    requests->Post<User>(
        std::move(*options), AliveToken(),
        [self](std::shared_ptr<User> user) {
            if (SignInPlaceholder* me = self.Get())
                me->Signed(user);
        },
        [self](const RequestError& error) {
            if (SignInPlaceholder* me = self.Get())
                me->Failed(error, false);
        });
}

void SignInPlaceholder::Register() {
    if (!requests || !endpoints)
        return;
    auto options = EndpointTable::Options(7, *endpoints);
    if (!options)
        return;
    options->Body(UserJsonReq{TextOf(userField), TextOf(passwordField), TextOf(emailField)});
    SetBusy(true, "Registering...");
    // The answer arrives after this method has returned, so the callbacks go through a Ref and
    // drop the answer if the component is gone.
    Ref<SignInPlaceholder> self(this);
    requests->Post<User>(
        std::move(*options), AliveToken(),
        [self](std::shared_ptr<User> user) {
            if (SignInPlaceholder* me = self.Get())
                me->Signed(user);
        },
        [self](const RequestError& error) {
            if (SignInPlaceholder* me = self.Get())
                me->Failed(error, true);
        });
}

void SignInPlaceholder::Signed(const std::shared_ptr<User>& user) {
    // Storing an empty token would only send the player round in a circle of
    // failed validations.
    if (user->token.empty()) {
        Log::Warning("Sign-in: the server's answer carries no token");
        SetBusy(false, "The server sent no sign-in token.");
        return;
    }
    if (encryptedPrefs)
        encryptedPrefs->SetString(tokenKey, user->token);
    // The buttons stay locked here, since the game scene is about to replace this one.
    SetBusy(true, "Welcome, " + user->username + "!");
    Engine::Current().Scenes().LoadScene(gameScene);
}

// The flag only selects the kind of log entry; the popup is the same for both requests.
void SignInPlaceholder::Failed(const RequestError& error, bool registering) {
    std::string detail = FailurePath::Begin(error, registering ? FailureLog::ErrorResponse : FailureLog::Error);
    SetBusy(false, "");
    if (UiUtils* ui = UiUtils::Instance())
        ui->ShowPopup(true, detail + "!", nullptr, false);
}

} // namespace pixora
