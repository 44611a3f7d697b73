/*
 * Checks four fields as they are edited and posts a password change on request. Each field check
 * writes its own flag, and CheckAllToLogin joins the four flags with waitingForServer to set the
 * button. ChangePasswordNow raises waitingForServer; a refusal lowers it in its callback, a
 * success lowers it in StartLoading after the message. The User in the answer is not used, so no
 * token is stored here.
 */
#include "account/ChangePasswordManager.h"

#include "account/AccountHandOver.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/ChangePassBody.h"
#include "protocol/records/User.h"
#include "protocol/records/Utf16Text.h"
#include "ui/UiUtils.h"

namespace pixora {
namespace {

constexpr int changePasswordEndpoint = 8;

// An unwired field reads as empty text, so the body can still be filled.
std::string TextOf(const Ref<InputField>& field) {
    return field ? field->GetText() : std::string();
}

} // namespace

// The minimum itself passes: with a minimum of 3, "ab" is painted inactive and "abc" white. The
// result goes back to the caller, which keeps it in the flag of that field.
bool ChangePasswordManager::CheckField(const Ref<InputField>& field, const std::string& value,
                                       size_t minimum) {
    bool acceptable = Utf16Text::Length(value) >= minimum;
    AccountHandOver::PaintField(field.Get(), acceptable, inactiveColor);
    return acceptable;
}

void ChangePasswordManager::UsernameFieldCheck(const std::string& value) {
    usernameCheck = CheckField(usernameField, value, minUsername);
    CheckAllToLogin();
}

void ChangePasswordManager::PasswordFieldCheck(const std::string& value) {
    passwordCheck = CheckField(passwordField, value, minPassword);
    CheckAllToLogin();
}

void ChangePasswordManager::NewPasswordFieldCheck(const std::string& value) {
    NewPasswordCheck = CheckField(NewPasswordField, value, minPassword);
    CheckAllToLogin();
}

void ChangePasswordManager::NewPassConfirmFieldCheck(const std::string& value) {
    NewPassConfirmCheck = CheckField(NewPassConfirmField, value, minPassword);
    CheckAllToLogin();
}

// Reads only the flags, so a field check must store its result before calling this.
void ChangePasswordManager::CheckAllToLogin() {
    if (Button* b = loginBtn.Get())
        b->SetInteractable(usernameCheck && passwordCheck && NewPasswordCheck && NewPassConfirmCheck &&
                           !waitingForServer);
}

void ChangePasswordManager::ChangePasswordNow() {
    if (waitingForServer)
        return;
    auto options = AccountHandOver::BeginRequest(requests, endpoints, changePasswordEndpoint,
                                                 serverRequestURL, loginBtn.Get());
    if (!options)
        return;
    // Raised only once the options exist: the returns above start no request, so no callback would
    // lower the flag again.
    waitingForServer = true;
    if (UiUtils* ui = UiUtils::Instance())
        ui->ShowLoadingVoid(true, 1, loadingText, nullptr);
    // The texts are read at the moment of sending. The four check flags are not tested again here;
    // the button's state is what holds back an unacceptable form.
    ChangePassBody body;
    body.credential = TextOf(usernameField);
    body.password = TextOf(passwordField);
    body.new_password = TextOf(NewPasswordField);
    body.confirm_new_password = TextOf(NewPassConfirmField);
    options->Body(body);

    // The answer can come after this screen is gone, so the callbacks hold a Ref and test it
    // before use.
    Ref<ChangePasswordManager> self(this);
    requests->Post<User>(
        std::move(*options), AliveToken(),
        [self](std::shared_ptr<User>) {
            if (ChangePasswordManager* me = self.Get())
                me->StartRoutine(me->StartLoading(0));
        },
        [self](const RequestError& error) {
            // Runs ahead of the test of the screen, so the failure goes through FailurePath even
            // when no screen is left to show it.
            std::string detail = FailurePath::Begin(error, FailureLog::Error);
            ChangePasswordManager* me = self.Get();
            if (!me)
                return;
            // The button stays off until the next field check.
            me->waitingForServer = false;
            if (UiUtils* ui = UiUtils::Instance())
                ui->ShowPopup(true, detail + "!", nullptr, false);
        });
}

Routine ChangePasswordManager::StartLoading(double time) {
    if (UiUtils* ui = UiUtils::Instance())
        ui->ShowPopup(true, successText, nullptr, false);
    // Never resumes in the frame it was started: with 0 this is the next frame.
    co_await WaitSeconds(time);
    // Lowered before the object is hidden, so a screen that is shown again can send another
    // change.
    waitingForServer = false;
    if (Button* b = loginBtn.Get())
        b->SetInteractable(true);
    Object().SetActive(false);
}

} // namespace pixora
