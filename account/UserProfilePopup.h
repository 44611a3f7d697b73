#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "protocol/records/User.h"

#include <string>
#include <string_view>

namespace pixora {

class Application;
class Button;
class GameObject;
class RequestLayer;
class Text;
struct EndpointConfig;

// Another player's profile: name, the two coin counts and whether the player
// is active, with a button that asks the player to be friends and one that
// opens a pre-filled mail to the player. Another player's avatar opens it
// with that player's id (UserFetchData). Closing the popup belongs to the
// scene.
class UserProfilePopup : public SceneSingleton<UserProfilePopup> {
public:
    // --- Set in the scene. ---
    Ref<GameObject> parentProfile;
    Ref<Text> userName;
    Ref<Text> aurCoins;
    Ref<Text> luckyCoins;
    Ref<Button> inviteFriendBtn;
    Ref<GameObject> activeState;
    Ref<GameObject> inactiveState;
    std::string loadingText = "Loading...";
    std::string mailSubject = "Email from a Pixora User";
    std::string mailBody = "Write your message here...";
    // Shown instead of a mail when the server does not share the player's
    // address with this player.
    std::string noAddressText = "This player shares the e-mail address with friends only";
    Application* application = nullptr;
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;

    // --- State. ---
    // The profile shown.
    User userData;

    // Fetches the player's profile and shows it.
    void UserFetchData(int userId);
    void ShowUserProfile(const User& user);
    // Shows the active or the idle indicator.
    void UserActiveState(bool active);
    // Asks the shown player to be friends (bound to inviteFriendBtn).
    void InviteUserAsFriend();
    // Opens a pre-filled mail to the shown player.
    void ContactUser();
    // The mail address for the shown player's e-mail: "mailto:" + the address
    // + "?subject=" + subject + "&body=" + body, every part escaped; empty
    // when the profile carries no address.
    std::string ContactAddress() const;
    // The shared mail escaping (UiUtils::MyEscapeURL).
    static std::string MyEscapeURL(std::string_view url);
};

} // namespace pixora
