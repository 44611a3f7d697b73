#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "engine/math/Color.h"
#include "protocol/records/AccountLimits.h"
#include "protocol/records/User.h"

#include <string>

namespace pixora {

class Button;
class InputField;
class PrefsStore;
class RequestLayer;
struct EndpointConfig;

// The sign-in screen: a player name (or e-mail) and a password. The button is
// usable once the name has 3 UTF-16 units and the password 8; a successful
// sign-in stores the token, greets the player and goes on to the game scene.
class LoginManager : public SceneSingleton<LoginManager> {
public:
    static constexpr size_t minUsername = AccountLimits::minUsername;
    static constexpr size_t minPassword = AccountLimits::minPassword;

    // --- Set in the scene. ---
    std::string serverRequestURL;
    Ref<Button> loginBtn;
    Ref<InputField> usernameField;
    Ref<InputField> passwordField;
    Color inactiveColor = Color::FromRgba8(255, 205, 205);
    bool loadPatcherScene = true;
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;
    PrefsStore* encryptedPrefs = nullptr;

    // --- State. ---
    // A request is in flight or its success is leading on: the button stays
    // disabled whatever the field checks say, so one request goes out at a time.
    bool waitingForServer = false;
    bool usernameCheck = false;
    bool passwordCheck = false;
    User userData;

    // Field checks, bound to the fields' edits.
    void UsernameFieldCheck(const std::string& value);
    void PasswordFieldCheck(const std::string& value);
    void CheckAllToLogin();
    // Sends the sign-in request (bound to the button).
    void LoginNow();
    // Stores the token, greets, waits `time` seconds and goes on.
    Routine StartLoading(double time);

private:
    void Answered(const User& user);
    // Back to editing after a refusal: the button follows the checks again.
    void Refused(const std::string& detail);
};

} // namespace pixora
