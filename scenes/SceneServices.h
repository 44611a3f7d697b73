#pragma once

#include <string>

namespace pixora {

class Analytics;
class Application;
class Config;
class ContentPatcher;
class Device;
class HouseAds;
class PrefsStore;
class PushNotifications;
class RequestLayer;
struct EndpointConfig;

// What the scene builders hand to the behaviours they create, as a scene
// editor sets references: the app, the device, both preference stores, the
// settings, the request layer with its addresses, the push layer, the ad and
// analytics layers and the content patcher. The
// program (GameServices) or a test owns them; they outlive every scene.
struct SceneServices {
    Application& application;
    Device& device;
    PrefsStore& prefs;
    PrefsStore& encryptedPrefs;
    const Config& config;
    RequestLayer& requests;
    const EndpointConfig& endpoints;
    PushNotifications& push;
    HouseAds& houseAds;
    Analytics& analytics;
    // The content version shown in the version label when there is no
    // content patcher.
    std::string contentVersion;
    // The content patcher: the update scene's decision, the installed
    // content's version and data. None in tests that do not need it.
    ContentPatcher* content = nullptr;
};

} // namespace pixora
