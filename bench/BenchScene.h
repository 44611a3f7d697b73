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

#include <utility>

namespace pixora::bench {

// A headless world with the services the game's scene builders take: the
// client benchmarks build the real scenes on it.
struct BenchScene {
    explicit BenchScene(EndpointConfig endpointConfig) : endpoints(std::move(endpointConfig)) {}

    HeadlessWorld world;
    Config config;
    HttpTransport transport{world.GetEngine().GetClock()};
    RequestLayer requests{transport, world.GetEngine().GetClock()};
    EndpointConfig endpoints;
    PushNotifications push;
    HouseAds houseAds;
    Analytics analytics{world.GetEngine().GetClock(), nullptr, {}};
    SceneServices services{world.App(), world.Device(), world.Prefs(), world.EncryptedPrefs(),
                           config,      requests,       endpoints,     push,
                           houseAds,    analytics,      "bench"};
};

} // namespace pixora::bench
