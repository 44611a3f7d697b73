#pragma once

#include "tests/support/ConnectedWorld.h"

#include <string_view>

namespace pixora {

// The sign-in scene on a headless engine against a scripted server, with an
// empty stand-in for the game scene at build index 1.
class SignInWorld : public ConnectedWorld {
public:
    static constexpr std::string_view signIn = "LogScene/SignInScreen";
    static constexpr std::string_view registration = "LogScene/RegisterScreen";

    SignInWorld();

    void Load();
    // Clicks the field at path and types text into it.
    void Type(std::string_view path, std::string_view text);
    // Opens the sign-in screen (the scene starts on registration).
    void ToSignIn();
};

} // namespace pixora
