#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/math/Color.h"
#include "protocol/records/User.h"

#include <string>

namespace pixora {

class Button;
class GameObject;
class InputField;
class PrefsStore;
class RequestLayer;
class Text;
class UserDataManager;
struct EndpointConfig;

// The invitation screen of the game scene: a friend's e-mail address, checked
// with the registration screen's rule as the player types, and a button that
// sends the invitation ("refer_user"). A success greets the player with the
// answer's name and loads the game scene afresh; a refusal shows the
// server's detail as a notice and makes the button usable again.
class InviteFriendManager : public Behaviour {
public:
    // --- Set in the scene. ---
    // Path of the invitation request, relative to the server's base address.
    std::string requestApi = "refer_user";
    Ref<InputField> emailField;
    Ref<GameObject> emailCheckUI;
    Ref<Button> inviteBtn;
    Ref<Text> inviteBtnText;
    Color inactiveColor = Color::FromRgba8(255, 205, 205);
    Color inactiveTextColor = Color::FromRgba8(160, 166, 178);
    Color activeTextColor = Color::White();
    double welcomeSeconds = 3;
    // The signed-in player, whose own record alone may carry a new token.
    Ref<UserDataManager> userDataManager;
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;
    PrefsStore* encryptedPrefs = nullptr;

    // --- State. ---
    // An invitation is on its way or its success is leading on: the button
    // stays off whatever the e-mail check says.
    bool waitingForServer = false;
    bool emailCheck = false;
    // The server's answer to the last invitation.
    User userData;

    // Bound to the e-mail field's edits.
    void EmailFieldCheck(const std::string& value);
    // The registration screen's e-mail rule (EmailPattern).
    static bool IsValid(const std::string& emailaddress);
    void CheckAllToRegister();
    // Sends the invitation (bound to the button).
    void RegisterNow();
    // Keeps the answer's token when it may sign the player in, greets, waits
    // `time` seconds and loads the game scene again.
    Routine StartLoading(double time);

    // Whether an invitation's answer may replace the stored sign-in token: only
    // the signed-in player's own record (same id) that carries a token. Any
    // other answer keeps the current token, so an invitation can neither sign
    // the player in as someone else nor out with an empty token.
    static bool TakesToken(const User& answer, int signedInId);

private:
    int SignedInId();
};

} // namespace pixora
