#pragma once

#include "engine/ui/Event.h"
#include "protocol/records/ContentManifest.h"
#include "sdk/content/ContentPatcherSettings.h"
#include "sdk/content/ContentStore.h"
#include "sdk/content/PatcherTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace pixora {

class Config;
class HttpTransport;
class PackageJob;

// The content patcher: keeps the game's content (data the scenes read:
// texts, tutorial pages, colours, sound settings; never code) up to date
// from the game server. The server publishes a manifest signed with the
// publisher's Ed25519 key and the package archives it lists; a manifest that
// does not verify against the public key of the settings is not used.
//
// Installed content (ContentStore) replaces the built-in content of the
// settings once its version is not older; LoadGame puts its data in the
// settings' content layer and loads the game content's first scene. Every
// download is checked (size, SHA-256) and unpacked apart before the one
// atomic switch, so a failed, cut-off or forged download leaves what was
// installed as it was.
//
// One per program, outliving the scenes; Tick runs once a frame. Scene
// objects listen to its events and remove their listeners when they go.
class ContentPatcher {
public:
    using MetadataDone = std::function<void(std::optional<UpdateMetadata>)>;
    using Owner = std::weak_ptr<const void>;

    ContentPatcher(HttpTransport& transport, Config& config, ContentPatcherSettings settings);
    ~ContentPatcher();
    ContentPatcher(const ContentPatcher&) = delete;
    ContentPatcher& operator=(const ContentPatcher&) = delete;

    // Asks the server for the signed manifest; done gets the decision's
    // input, or nothing when there is no usable manifest (server down, none
    // published, or one that does not verify). done does not run once owner
    // has expired.
    void GetUpdateMetadata(Owner owner, MetadataDone done);
    // Downloads and installs the update of the last metadata; reports
    // progress and errors through the events and raises onUpdated when the
    // new content is installed.
    void UpdateGame();
    // Puts the installed content's data in place and loads the game
    // content's first scene.
    void LoadGame();
    // Loads scene index of the game content (1 = the game scene).
    void LoadContentScene(int index);

    // The content in use: the installed version, or the built-in one.
    ContentVersion CurrentVersion() const;

    bool IsPackageInstalled(const std::string& name) const { return store.IsPackageInstalled(name); }
    // Starts installing an optional package of the published manifest (asked
    // for first when none was fetched yet). An install already running goes on.
    void InstallPackage(const std::string& name);
    // The process of a started install, or nothing.
    std::shared_ptr<InstallProcess> GetInstallProcess(const std::string& name) const;

    // Once a frame: progress of the running update and installs.
    void Tick();

    // Build index of the game content's first scene (the sign-in scene).
    void SetContentFirstScene(int buildIndex) { contentFirstScene = buildIndex; }

    Event<const PatcherErrorMessage&> onError;
    Event<const std::string&> onInternalError;
    Event<const PatcherProgress&> onProgressChanged;
    Event<> onUpdated;

    const ContentPatcherSettings& Settings() const { return settings; }

private:
    struct PackageInstall {
        std::shared_ptr<InstallProcess> process;
        std::shared_ptr<PackageJob> job;
    };

    void FetchManifest(std::function<void(bool ok)> done);
    bool ReadManifest(const std::string& body, ContentManifest& manifest, std::string& why) const;
    UpdateMetadata Decide(const ContentManifest& manifest) const;
    void StartPackageDownload(const std::string& name);
    void FinishInstall(const std::string& name, const std::string& error);
    void ApplyContent();
    void RaiseError(const std::string& message, const std::string& exception);

    HttpTransport& transport;
    Config& config;
    ContentPatcherSettings settings;
    ContentStore store;
    std::shared_ptr<const void> alive = std::make_shared<char>(0);
    std::optional<ContentManifest> manifest;
    std::shared_ptr<PackageJob> update;
    std::map<std::string, PackageInstall> installs;
    int contentFirstScene = 0;
};

} // namespace pixora
