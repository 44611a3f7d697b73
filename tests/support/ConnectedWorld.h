#pragma once

#include "engine/Config.h"
#include "engine/http/HttpTransport.h"
#include "protocol/EndpointConfig.h"
#include "protocol/RequestLayer.h"
#include "scenes/SceneServices.h"
#include "sdk/ads/HouseAds.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/push/PushNotifications.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/ScriptedServer.h"

#include <string>
#include <string_view>

namespace pixora {

// A headless engine wired to a server as the client program wires itself:
// the repository's settings pointed at the server, the HTTP transport, the
// request layer, the endpoint table, the push layer and the SceneServices
// every scene builder takes. Every answer arrives in the HTTP pass of the
// frame after its request was sent: that pass waits (in real time, at most
// 10 s) for the transfers in flight, so simulated time stays exact.
//
// Test worlds derive from it and register the scenes they show:
//
//   class MyWorld : public ConnectedWorld {
//   public:
//       MyWorld() {
//           World().GetEngine().Scenes().Register("GameScene", [this](Scene& s) {
//               SharedUi::Build(s.Root(), Services(), false, 0.0f);
//           });
//       }
//   };
class ConnectedWorld {
public:
    // Against the scripted server, or against the server at serverUrl
    // ("http://127.0.0.1:PORT/") when one is given.
    explicit ConnectedWorld(const std::string& serverUrl = {});
    ~ConnectedWorld();
    ConnectedWorld(const ConnectedWorld&) = delete;
    ConnectedWorld& operator=(const ConnectedWorld&) = delete;

    HeadlessWorld& World() { return world; }
    ScriptedServer& Server() { return server; }
    PushNotifications& Push() { return push; }
    HouseAds& Ads() { return houseAds; }
    Analytics& GetAnalytics() { return analytics; }
    RequestLayer& Requests() { return requests; }
    SceneServices& Services() { return services; }
    Config& Settings() { return config; }
    HttpTransport& Transport() { return transport; }
    CaptureLogSink& Log() { return world.Log(); }

    // A map answer; the default is one soil cell.
    static std::string MapJson(int id, int ySize = 1, int xSize = 1, std::string_view data = "0");
    // Scripts calm answers for what the game scene asks once a player is
    // known (player id, map, sync, mined pixels, rewards): map 5 of one cell,
    // full jams and plenty of fruits, so no timer, notice or popup comes of
    // them in tests that do not look at them.
    void ScriptQuietGame() { ScriptQuietGame(server); }
    // The same answers on any scripted server (one a client program plays against).
    static void ScriptQuietGame(ScriptedServer& server);

    // Loads the registered scene of that name now.
    void LoadScene(std::string_view name);
    std::string ActiveScene();

    void Step(double seconds) { world.StepSeconds(seconds); }
    void Frames(int frames) { world.StepFrames(frames); }
    bool Shown(std::string_view path) { return world.IsShown(path); }
    std::string TextAt(std::string_view path) { return world.TextAt(path); }

private:
    void Settle();

    HeadlessWorld world;
    ScriptedServer server;
    Config config;
    HttpTransport transport;
    RequestLayer requests;
    EndpointConfig endpoints;
    PushNotifications push;
    HouseAds houseAds;
    Analytics analytics;
    SceneServices services;
    int hook = 0;
};

} // namespace pixora
