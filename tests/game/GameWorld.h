#pragma once

#include "engine/Config.h"
#include "engine/http/HttpTransport.h"
#include "protocol/EndpointConfig.h"
#include "protocol/RequestLayer.h"
#include "scenes/SceneServices.h"
#include "sdk/push/PushNotifications.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/ScriptedServer.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pixora {

class UiUtils;
class UserDataManager;

// The game's scenes on a headless engine against a scripted (or a real)
// server, with the repository's settings pointed at that server. Every answer arrives in the
// HTTP pass of the frame after its request was sent: the pass waits (in real
// time, bounded) for transfers in flight, so simulated time stays exact.
class GameWorld {
public:
    static constexpr std::string_view signInScene = "LogScene";
    static constexpr std::string_view gameScene = "GameScene";
    // A scene with only the shared feedback surfaces, built as on a sign-in screen.
    static constexpr std::string_view uiScene = "UiScene";

    // Against the scripted server, or against the server at serverUrl
    // ("http://127.0.0.1:PORT/") when one is given.
    explicit GameWorld(const std::string& serverUrl = {});
    ~GameWorld();

    HeadlessWorld& World() { return world; }
    ScriptedServer& Server() { return server; }
    PushNotifications& Push() { return push; }
    RequestLayer& Requests() { return requests; }
    SceneServices& Services() { return services; }
    CaptureLogSink& Log() { return world.Log(); }

    // A validation answer for a player.
    static std::string UserJson(int id, std::string_view name, bool dev, int aur = 120, int lucky = 7);

    // A one-cell map answer.
    static std::string MapJson(int id);
    // How often the map world was started (full-map requests).
    size_t MapWorldStarts() { return server.Count("/map"); }

    // Stores a token and loads the game scene, which validates at once.
    void StartGame(std::string_view token = "tok-1");
    void LoadSignIn();
    void LoadUiScene();
    std::string ActiveScene();
    UiUtils& Ui();
    UserDataManager& User();

    void Step(double seconds) { world.StepSeconds(seconds); }
    void Frames(int frames) { world.StepFrames(frames); }
    bool Shown(std::string_view path) { return world.IsShown(path); }
    std::string TextAt(std::string_view path) { return world.TextAt(path); }

private:
    void Settle();
    void ScriptQuietGame();

    HeadlessWorld world;
    ScriptedServer server;
    Config config;
    HttpTransport transport;
    RequestLayer requests;
    EndpointConfig endpoints;
    PushNotifications push;
    SceneServices services;
    int hook = 0;
};

} // namespace pixora
