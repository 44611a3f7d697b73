#pragma once

#include <string_view>

namespace pixora {

class GameObject;
class UiUtils;
class UserDataManager;
class UserProfilePopup;
struct SceneServices;

// The account screens of the game scene: the password change
// ("ChangePasswordScreen"), the invitation of a friend by e-mail
// ("InviteFriendScreen") and another player's profile ("UserProfilePopup"),
// each a modal layer of the UI with its manager on it.
//
// How they are opened is the scene's menu wiring, kept here in one place:
// Open() shows a screen by name and closes the menu it was opened from. The
// profile opens with a player's id through UserProfilePopup::UserFetchData,
// which the other players' avatars call when tapped; until they exist a
// developer control of the profile panel (AddDeveloperOpener) stands in.
class AccountScreens {
public:
    static constexpr std::string_view changePassword = "ChangePasswordScreen";
    static constexpr std::string_view inviteFriend = "InviteFriendScreen";
    static constexpr std::string_view profile = "UserProfilePopup";

    // Builds the three screens on the UI layer, below the notices and the popup.
    static void Build(GameObject& layer, UiUtils& ui, UserDataManager& user, SceneServices& services);
    // The profile panel's row of buttons that open the password change and
    // the invitation, at y on the panel's card; opening closes the panel.
    static void AddMenuButtons(GameObject& card, float y, GameObject& panel, SceneServices& services);
    // A developer-only row (a player id field and a button) that opens that
    // player's profile; registered with the player's developer objects.
    static void AddDeveloperOpener(GameObject& card, float y, GameObject& panel, UserDataManager& user,
                                   SceneServices& services);
    // Shows the screen of that name on the UI layer and hides `from`.
    static void Open(GameObject& layer, std::string_view screen, GameObject* from);

private:
    static GameObject* BuildChangePassword(GameObject& layer, SceneServices& services);
    static GameObject* BuildInviteFriend(GameObject& layer, UserDataManager& user, SceneServices& services);
    static GameObject* BuildProfile(GameObject& layer, SceneServices& services);
};

} // namespace pixora
