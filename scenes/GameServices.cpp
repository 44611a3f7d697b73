/*
 * Creates the long-lived services and bundles them into the services member that scene builders
 * receive. The constructor prepares the data directory, opens the stores in it and builds the
 * network parts on one shared transport. Two frame hooks then drive that work each frame until the
 * destructor removes them.
 */
#include "scenes/GameServices.h"

#include "engine/Application.h"
#include "engine/Config.h"
#include "engine/Engine.h"

namespace pixora {
namespace {

// Called while prefs is being initialised, so the directory is created before the first store gets
// its path.
const std::filesystem::path& Prepared(const Application& application) {
    // A directory that cannot be made is logged; the stores then read as empty.
    application.EnsureDataDirectory();
    return application.DataDirectory();
}

HttpSettings TransportSettings(const Config& config) {
    HttpSettings settings;
    settings.caFile = config.GetString("http.ca_file");
    settings.connectTimeoutMs = static_cast<long>(config.GetInt("http.connect_timeout_ms", 0));
    return settings;
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. The declarations
// must therefore keep prefs ahead of the other users of the directory, transport ahead of
// requests, analytics and content, and services last.
GameServices::GameServices(Engine& engine, Application& application, Config& config)
    : engine(engine), prefs(Prepared(application) / FilePrefsStore::defaultFileName),
      encryptedPrefs(application.DataDirectory() / EncryptedPrefsStore::defaultFileName,
                     application.DataDirectory() / EncryptedPrefsStore::defaultKeyFileName),
      device(application.DataDirectory()), transport(engine.GetClock(), TransportSettings(config)),
      requests(transport, engine.GetClock()), endpoints(EndpointConfig::FromConfig(config)),
      houseAds(HouseAds::Settings::FromConfig(config)),
      analytics(engine.GetClock(), &transport,
                Analytics::Settings::FromConfig(config, application.DataDirectory())),
      content(transport, config,
              ContentPatcherSettings::FromConfig(config, application.DataDirectory() / "content")),
      services{application,
               device,
               prefs,
               encryptedPrefs,
               config,
               requests,
               endpoints,
               push,
               houseAds,
               analytics,
               content.CurrentVersion().Text(),
               &content} {
    device.SetServerAddress(endpoints.apiData.serverURL);
    if (application.IsMobilePlatform())
        device.SetType(DeviceType::Handheld);
    // Both hooks capture this, so the object must stay at one address while they are registered.
    pollHook = engine.AddFrameHook(FramePhase::Http, [this] {
        transport.Poll();
        analytics.Poll();
    });
    contentHook = engine.AddFrameHook(FramePhase::Update, [this] { content.Tick(); });
}

// The hooks go first: this body runs before the members are destroyed, so no frame can reach a
// destroyed transport or content. The engine must still exist here.
GameServices::~GameServices() {
    engine.RemoveFrameHook(pollHook);
    engine.RemoveFrameHook(contentHook);
}

} // namespace pixora
