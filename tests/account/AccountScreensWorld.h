#pragma once

#include "tests/support/ConnectedWorld.h"

#include <string>
#include <string_view>

namespace pixora {

class Button;
class InputField;

// The game scene with its account screens on a headless engine against a
// scripted server, signed in as player 7 ("alice") with the token "tok-1".
class AccountScreensWorld : public ConnectedWorld {
public:
    static constexpr std::string_view password = "GameScene/UI/ChangePasswordScreen";
    static constexpr std::string_view invite = "GameScene/UI/InviteFriendScreen";
    static constexpr std::string_view profile = "GameScene/UI/UserProfilePopup";
    static constexpr std::string_view menu = "GameScene/UI/GameMenu";
    static constexpr std::string_view notice = "GameScene/UI/Notification";
    static constexpr std::string_view popup = "GameScene/UI/Popup";
    static constexpr int playerId = 7;

    AccountScreensWorld();

    // A player record as the server answers it.
    static std::string UserJson(int id, std::string_view name, std::string_view state = "active", int aur = 0,
                                int lucky = 0, std::string_view token = "", std::string_view email = "");

    // Stores the token, loads the game scene and lets it validate.
    void StartGame();
    // Opens the game menu and presses its entry of that name.
    void OpenFromMenu(std::string_view entry);
    void Type(std::string_view path, std::string_view text);
    Button* ButtonAt(std::string_view path);
    InputField* FieldAt(std::string_view path);
    // The text of the notice bar while it is shown, else "".
    std::string Notice();
    // The popup's text while it is shown, else "".
    std::string Popup();
};

} // namespace pixora
