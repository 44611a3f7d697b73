#pragma once

#include <string_view>

namespace pixora {

class GameObject;
class UiUtils;
class UserDataManager;
struct SceneServices;

// The account screens of the game scene: the password change
// ("ChangePasswordScreen"), the invitation of a friend by e-mail
// ("InviteFriendScreen") and another player's profile ("UserProfilePopup"),
// each a menu of the scene's UIMenus with its manager on it. The game menu
// gets an entry for the first two.
//
// The profile opens with a player's id through UserProfilePopup::UserFetchData,
// which a tap on another player's avatar calls once the avatars report taps;
// until then a developer-only menu ("ProfileOpenerMenu": a player id and a
// button, opened from the profile panel) stands in for the tap.
class AccountScreens {
public:
    static constexpr std::string_view changePassword = "ChangePasswordScreen";
    static constexpr std::string_view inviteFriend = "InviteFriendScreen";
    static constexpr std::string_view profile = "UserProfilePopup";
    static constexpr std::string_view profileOpener = "ProfileOpenerMenu";

    // Builds the screens and their game-menu entries; the game menu exists.
    static void Build(UiUtils& ui, UserDataManager& user, SceneServices& services);
    // The developer-only button of the profile panel that opens the profile
    // opener; it closes the panel.
    static void AddDeveloperOpener(GameObject& card, float x, float y, GameObject& panel,
                                   UserDataManager& user, SceneServices& services);

private:
    static void BuildChangePassword(UiUtils& ui, SceneServices& services);
    static void BuildInviteFriend(UiUtils& ui, UserDataManager& user, SceneServices& services);
    static void BuildProfile(UiUtils& ui, SceneServices& services);
    static void BuildProfileOpener(UiUtils& ui, SceneServices& services);
};

} // namespace pixora
