#pragma once

#include "tests/support/ConnectedWorld.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pixora {

class UiUtils;
class UserDataManager;

// The game's scenes on a headless engine against a scripted (or a real)
// server, with the game's start-up requests answered quietly.
class GameWorld : public ConnectedWorld {
public:
    static constexpr std::string_view signInScene = "LogScene";
    static constexpr std::string_view gameScene = "GameScene";
    // A scene with only the shared feedback surfaces, built as on a sign-in screen.
    static constexpr std::string_view uiScene = "UiScene";

    // Against the scripted server, or against the server at serverUrl
    // ("http://127.0.0.1:PORT/") when one is given.
    explicit GameWorld(const std::string& serverUrl = {});

    // A validation answer for a player.
    static std::string UserJson(int id, std::string_view name, bool dev, int aur = 120, int lucky = 7);

    // How often the map world was started (full-map requests).
    size_t MapWorldStarts() { return Server().Count("/map"); }

    // Stores a token and loads the game scene, which validates at once.
    void StartGame(std::string_view token = "tok-1");
    void LoadSignIn() { LoadScene(signInScene); }
    void LoadUiScene() { LoadScene(uiScene); }
    UiUtils& Ui();
    UserDataManager& User();
};

} // namespace pixora
