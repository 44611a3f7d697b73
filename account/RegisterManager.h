#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "engine/math/Color.h"
#include "protocol/records/AccountLimits.h"
#include "protocol/records/User.h"

#include <string>

namespace pixora {

class Button;
class GameObject;
class InputField;
class PrefsStore;
class RequestLayer;
class Text;
class Toggle;
struct EndpointConfig;

// The registration screen: player name, e-mail and password, each with a
// check mark once acceptable, and the terms switch. The button is usable only
// when all three pass and the terms are accepted; a successful registration
// stores the token, greets the player and goes on to the game scene.
class RegisterManager : public SceneSingleton<RegisterManager> {
public:
    static constexpr size_t minUsername = AccountLimits::minUsername;
    static constexpr size_t minPassword = AccountLimits::minPassword;

    // --- Set in the scene. ---
    std::string serverRequestURL;
    Ref<InputField> usernameField;
    Ref<InputField> emailField;
    Ref<InputField> passwordField;
    Ref<GameObject> usernameCheckUI;
    Ref<GameObject> emailCheckUI;
    Ref<GameObject> passwordCheckUI;
    // Says why a typed field is refused (the first one, in form order).
    Ref<Text> fieldHint;
    std::string usernameRefused = "The user name needs at least 3 characters";
    std::string emailRefused = "The e-mail needs the form name@example.com";
    std::string passwordRefused = "The password needs at least 8 characters";
    Ref<Button> registerBtn;
    Ref<Text> registerBtnText;
    Ref<Toggle> termsAcceptToggle;
    Color inactiveColor = Color::FromRgba8(255, 205, 205);
    Color inactiveTextColor = Color::FromRgba8(160, 166, 178);
    Color activeTextColor = Color::White();
    bool loadPatcherScene = true;
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;
    PrefsStore* encryptedPrefs = nullptr;

    // --- State. ---
    // A request is in flight or its success is leading on: the button stays
    // disabled whatever the field checks say, so one request goes out at a time.
    bool waitingForServer = false;
    bool usernameCheck = false;
    bool emailCheck = false;
    bool passwordCheck = false;
    User userData;

    // Field checks, bound to the fields' edits.
    void UsernameFieldCheck(const std::string& value);
    void EmailFieldCheck(const std::string& value);
    void PasswordFieldCheck(const std::string& value);
    // The whole text is an e-mail address (see EmailPattern).
    static bool IsValid(const std::string& emailaddress);
    // Bound to the fields' checks and to the terms switch.
    void CheckAllToRegister();
    // The reason shown under the fields ("" when every typed field is fine).
    std::string RefusalText() const;
    // Sends the registration request (bound to the button).
    void RegisterNow();
    // Stores the token, greets, waits `time` seconds and goes on.
    Routine StartLoading(double time);

private:
    void Answered(const User& user);
    // Back to editing after a refusal: the button follows the checks again.
    void Refused(const std::string& detail);
    void SetButton(bool enabled);
};

} // namespace pixora
