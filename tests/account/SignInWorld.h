#pragma once

#include "engine/Config.h"
#include "engine/http/HttpTransport.h"
#include "protocol/EndpointConfig.h"
#include "protocol/RequestLayer.h"
#include "scenes/SceneServices.h"
#include "sdk/push/PushNotifications.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/ScriptedServer.h"

#include <string>
#include <string_view>

namespace pixora {

// The sign-in scene on a headless engine against a scripted server, with an
// empty stand-in for the game scene at build index 1.
class SignInWorld {
public:
    static constexpr std::string_view signIn = "LogScene/SignInScreen";
    static constexpr std::string_view registration = "LogScene/RegisterScreen";

    SignInWorld();
    ~SignInWorld();

    HeadlessWorld& World() { return world; }
    ScriptedServer& Server() { return server; }
    CaptureLogSink& Log() { return world.Log(); }

    void Load();
    std::string ActiveScene();
    // Clicks the field at path and types text into it.
    void Type(std::string_view path, std::string_view text);
    // Opens the sign-in screen (the scene starts on registration).
    void ToSignIn();

private:
    void Settle();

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
