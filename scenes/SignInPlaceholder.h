#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <memory>
#include <string>

namespace pixora {

class Button;
class InputField;
class PrefsStore;
class RequestLayer;
class Text;
struct EndpointConfig;
struct RequestError;
struct User;

// A stand-in for the sign-in screens until they land: signs in with a user
// name and password, or registers with an e-mail address as well, against the
// configured server, keeps the token in the encrypted store under
// "UserTokenData" and moves on to the game scene. With a token already
// stored it moves on by itself after a short pause. No field checks: the
// server's answer is the judge.
class SignInPlaceholder : public Behaviour {
public:
    static constexpr std::string_view tokenKey = "UserTokenData";

    // --- Set in the scene. ---
    Ref<InputField> userField;
    Ref<InputField> passwordField;
    Ref<InputField> emailField;
    Ref<Button> signInButton;
    Ref<Button> registerButton;
    Ref<Text> status;
    std::string gameScene;
    double storedTokenDelay = 0.8;
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;
    PrefsStore* encryptedPrefs = nullptr;

    void SignIn();
    void Register();

    void Start() override;

private:
    Routine MoveOn();
    void SetBusy(bool busy, const std::string& line);
    void Signed(const std::shared_ptr<User>& user);
    void Failed(const RequestError& error, bool registering);
};

} // namespace pixora
