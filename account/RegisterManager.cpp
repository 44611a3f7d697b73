/*
 * Runs the registration form from the first keystroke to the game scene. Each field edit updates
 * that field's flag, its colour and its mark, then passes through CheckAllToRegister, which
 * derives the hint and the button from all the flags together. RegisterNow sends the typed values
 * and raises waitingForServer, which overrides the flags until the answer is in. A refusal lowers
 * it and reopens the form; an accepted answer leaves it raised while StartLoading hands over to
 * the game scene.
 */
#include "account/RegisterManager.h"

#include "account/AccountHandOver.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/EmailPattern.h"
#include "protocol/records/UserJsonReq.h"
#include "protocol/records/Utf16Text.h"
#include "ui/UiUtils.h"

namespace pixora {
namespace {

constexpr int registerEndpoint = 7;

void ShowMark(const Ref<GameObject>& mark, bool shown) {
    if (GameObject* o = mark.Get())
        o->SetActive(shown);
}

} // namespace

void RegisterManager::UsernameFieldCheck(const std::string& value) {
    // Length counts UTF-16 units, not visible characters: a letter and an emoji that takes a
    // surrogate pair make 1 + 2 = 3 and pass.
    usernameCheck = Utf16Text::Length(value) >= minUsername;
    AccountHandOver::PaintField(usernameField.Get(), usernameCheck, inactiveColor);
    ShowMark(usernameCheckUI, usernameCheck);
    CheckAllToRegister();
}

void RegisterManager::EmailFieldCheck(const std::string& value) {
    emailCheck = IsValid(value);
    AccountHandOver::PaintField(emailField.Get(), emailCheck, inactiveColor);
    ShowMark(emailCheckUI, emailCheck);
    // Runs on each edit that leaves a valid address, so typing on from one valid address to
    // another notifies again.
    if (emailCheck) {
        if (UiUtils* ui = UiUtils::Instance())
            ui->TopNotification("Valid Email!", 4, 0);
    }
    CheckAllToRegister();
}

void RegisterManager::PasswordFieldCheck(const std::string& value) {
    passwordCheck = Utf16Text::Length(value) >= minPassword;
    AccountHandOver::PaintField(passwordField.Get(), passwordCheck, inactiveColor);
    ShowMark(passwordCheckUI, passwordCheck);
    CheckAllToRegister();
}

bool RegisterManager::IsValid(const std::string& emailaddress) {
    return EmailPattern::Matches(emailaddress);
}

std::string RegisterManager::RefusalText() const {
    // An empty field counts as not yet typed: its check keeps the button off, but no reason is
    // shown. With the name "ab" and an empty e-mail, the hint is usernameRefused.
    auto typed = [](const Ref<InputField>& field) { return field && !field->GetText().empty(); };
    if (typed(usernameField) && !usernameCheck)
        return usernameRefused;
    if (typed(emailField) && !emailCheck)
        return emailRefused;
    if (typed(passwordField) && !passwordCheck)
        return passwordRefused;
    return {};
}

void RegisterManager::CheckAllToRegister() {
    if (Text* hint = fieldHint.Get())
        hint->text = RefusalText();
    // Without a wired switch the terms count as not accepted, so the button stays off.
    bool terms = termsAcceptToggle && termsAcceptToggle->IsOn();
    SetButton(passwordCheck && usernameCheck && emailCheck && terms && !waitingForServer);
}

void RegisterManager::SetButton(bool enabled) {
    if (Button* b = registerBtn.Get())
        b->SetInteractable(enabled);
    if (Text* t = registerBtnText.Get())
        t->color = enabled ? activeTextColor : inactiveTextColor;
}

void RegisterManager::RegisterNow() {
    if (waitingForServer)
        return;
    auto options = AccountHandOver::BeginRequest(requests, endpoints, registerEndpoint, serverRequestURL,
                                                 registerBtn.Get());
    if (!options)
        return;
    // Raised only once BeginRequest has given options; raised earlier, a screen that cannot send
    // would stay locked.
    waitingForServer = true;
    UserJsonReq body;
    body.username = usernameField ? usernameField->GetText() : std::string();
    body.password = passwordField ? passwordField->GetText() : std::string();
    body.email = emailField ? emailField->GetText() : std::string();
    options->Body(body);

    // The screen may be destroyed before the answer comes, so the callbacks hold a Ref and look it
    // up again instead of keeping this.
    Ref<RegisterManager> self(this);
    requests->Post<User>(
        std::move(*options), AliveToken(),
        [self](std::shared_ptr<User> user) {
            if (RegisterManager* me = self.Get())
                me->Answered(*user);
        },
        [self](const RequestError& error) {
            RegisterManager* me = self.Get();
            if (!me)
                return;
            me->Refused(FailurePath::Begin(error, FailureLog::ErrorResponse));
        });
}

void RegisterManager::Answered(const User& user) {
    if (!AccountHandOver::CarriesToken(user))
        return Refused("The server sent no sign-in token");
    // Set before the routine starts, because StartLoading reads the token and name from this
    // member.
    userData = user;
    StartRoutine(StartLoading(1.0));
    if (InputField* f = passwordField.Get())
        f->SetText("");
}

void RegisterManager::Refused(const std::string& detail) {
    // Must come before CheckAllToRegister, which would otherwise keep the button off.
    waitingForServer = false;
    CheckAllToRegister();
    AccountHandOver::ShowRefusal(detail);
}

Routine RegisterManager::StartLoading(double time) {
    AccountHandOver::Store(encryptedPrefs, userData);
    co_await WaitSeconds(time);
    AccountHandOver::LoadGameScene(loadPatcherScene);
}

} // namespace pixora
