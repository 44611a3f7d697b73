#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "engine/math/Color.h"
#include "protocol/records/AccountLimits.h"

#include <string>

namespace pixora {

class Button;
class InputField;
class RequestLayer;
struct EndpointConfig;

// The password-change screen of the game scene: the account name, the
// current password and the new one twice. The confirm button is usable once
// the name has 3 UTF-16 units and each password 8; the new password and its
// confirmation are sent as typed (the server compares them). A success says
// "Successfully changed!" and hides the screen (the object this manager sits
// on); a refusal shows the server's detail and leaves the button off until the
// next field check.
class ChangePasswordManager : public SceneSingleton<ChangePasswordManager> {
public:
    static constexpr size_t minUsername = AccountLimits::minUsername;
    static constexpr size_t minPassword = AccountLimits::minPassword;

    // --- Set in the scene. ---
    std::string serverRequestURL;
    Ref<Button> loginBtn;
    Ref<InputField> usernameField;
    Ref<InputField> passwordField;
    Ref<InputField> NewPasswordField;
    Ref<InputField> NewPassConfirmField;
    Color inactiveColor = Color::FromRgba8(255, 205, 205);
    std::string successText = "Successfully changed!";
    std::string loadingText = "Loading...";
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;

    // --- State. ---
    // A change is on its way: the button stays off whatever the field checks
    // say, so one request goes out at a time.
    bool waitingForServer = false;
    bool usernameCheck = false;
    bool passwordCheck = false;
    bool NewPasswordCheck = false;
    bool NewPassConfirmCheck = false;

    // Field checks, bound to the fields' edits.
    void UsernameFieldCheck(const std::string& value);
    void PasswordFieldCheck(const std::string& value);
    void NewPasswordFieldCheck(const std::string& value);
    void NewPassConfirmFieldCheck(const std::string& value);
    // The confirm button is usable exactly when all four checks passed.
    void CheckAllToLogin();
    // Sends the change (bound to the confirm button).
    void ChangePasswordNow();
    // Says "Successfully changed!", then on the next frame hides the screen.
    Routine StartLoading(double time);

private:
    bool CheckField(const Ref<InputField>& field, const std::string& value, size_t minimum);
};

} // namespace pixora
