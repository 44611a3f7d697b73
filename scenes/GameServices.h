#pragma once

#include "engine/Device.h"
#include "engine/http/HttpTransport.h"
#include "engine/prefs/EncryptedPrefsStore.h"
#include "engine/prefs/FilePrefsStore.h"
#include "protocol/EndpointConfig.h"
#include "protocol/RequestLayer.h"
#include "scenes/SceneServices.h"
#include "sdk/ads/HouseAds.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/content/ContentPatcher.h"
#include "sdk/push/PushNotifications.h"

namespace pixora {

class Application;
class Config;
class Engine;

// The services of a running client, made once at start-up from the settings:
// the plain and the encrypted preference store in the application's data
// directory, the device (its reachability follows the route to the configured
// game server), the HTTP transport polled in every frame's HTTP pass, the
// request layer, the endpoint addresses, the local push layer, the house-ad
// layer, the analytics layer (polled after the transport) and the content
// patcher (installed content under DATA-DIR/content, ticked every frame). It borrows
// the engine, the application and the settings, and must outlive the scenes.
//
//   GameServices services(engine, application, config);
//   SceneCatalog::Register(engine.Scenes(), services.Services());
class GameServices {
public:
    GameServices(Engine& engine, Application& application, Config& config);
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    SceneServices& Services() { return services; }
    Device& GetDevice() { return device; }
    HttpTransport& Transport() { return transport; }
    RequestLayer& Requests() { return requests; }
    const EndpointConfig& Endpoints() const { return endpoints; }
    HouseAds& Ads() { return houseAds; }
    ContentPatcher& Content() { return content; }

private:
    Engine& engine;
    FilePrefsStore prefs;
    EncryptedPrefsStore encryptedPrefs;
    Device device;
    HttpTransport transport;
    RequestLayer requests;
    EndpointConfig endpoints;
    PushNotifications push;
    HouseAds houseAds;
    Analytics analytics;
    ContentPatcher content;
    SceneServices services;
    int pollHook = 0;
    int contentHook = 0;
};

} // namespace pixora
