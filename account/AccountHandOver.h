#pragma once

#include "engine/math/Color.h"
#include "protocol/RequestOptions.h"

#include <optional>
#include <string>

namespace pixora {

class Button;
class InputField;
class PrefsStore;
class RequestLayer;
struct EndpointConfig;
struct RequestError;
struct User;

// What the sign-in and the registration screen do alike: colour a field by
// its check, store the signed-in player's token, greet, and go on to the game
// scene.
class AccountHandOver {
public:
    static constexpr const char* tokenKey = "UserTokenData";
    static constexpr const char* joinedKey = "UserJoined";
    // Build index of the game scene.
    static constexpr int gameSceneIndex = 1;

    // Where an account screen's request begins: the endpoint's options, with
    // the screen's own address when it has one, and the screen's button made
    // not usable. Nothing (and the button untouched) when the screen is not
    // wired or the endpoint has no address.
    static std::optional<RequestOptions> BeginRequest(const RequestLayer* requests,
                                                      const EndpointConfig* endpoints, int endpoint,
                                                      const std::string& screenAddress, Button* send);

    // The field's face (its image): white when its content is acceptable,
    // else inactiveColor.
    static void PaintField(InputField* field, bool acceptable, Color inactiveColor);

    // Whether an answer can sign the player in: one without a token would only
    // send the player round a circle of refused validations. When not, logs why.
    static bool CarriesToken(const User& user);
    // Writes "UserJoined" = 1 and "UserTokenData" = the token (never logged)
    // and shows "Welcome <username>!" on the persistent loading overlay for 2 s.
    static void Store(PrefsStore* encryptedPrefs, const User& user);
    // Writes "UserTokenData" = token (never logged).
    static void StoreToken(PrefsStore* encryptedPrefs, const std::string& token);
    // The game scene: through the content loader (build index 1) or, without
    // it, the scene after the active one.
    static void LoadGameScene(bool loadPatcherScene);
    // Shows the message popup with the server's detail + "!".
    static void ShowRefusal(const std::string& detail);
};

} // namespace pixora
