/*
 * Fetches the signed manifest, decides from it whether an update is due, and runs downloads whose
 * results ContentStore commits. The last accepted manifest is kept and shared by updates and
 * package installs, so UpdateGame needs an earlier successful fetch, while InstallPackage fetches
 * one itself when there is none. Each download ends in a callback that checks the unpacked data
 * and then commits it. Updates report through the events, package installs through their
 * InstallProcess.
 */
#include "sdk/content/ContentPatcher.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/http/HttpTransport.h"
#include "protocol/records/ContentSignature.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SignedManifest.h"
#include "sdk/content/ContentData.h"
#include "sdk/content/PackageJob.h"

namespace pixora {
namespace {

// The name becomes part of a folder name in CommitPackage, so separators and a leading dot are
// refused: "panels-2.tar" passes, "a/b" and ".." do not.
bool PlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.')
        return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_' || c == '.'))
            return false;
    }
    return true;
}

// SHA-256 is 32 bytes, so 64 hex digits; a digest in upper case is refused.
bool Sha256Text(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

} // namespace

// The store is built from the settings member, since s has been moved from by then; settings must
// therefore stay declared before store. The store reads its state while it is constructed, so
// ApplyContent can already use it here.
ContentPatcher::ContentPatcher(HttpTransport& transport, Config& config, ContentPatcherSettings s)
    : transport(transport), config(config), settings(std::move(s)), store(settings.root) {
    ApplyContent();
}

ContentPatcher::~ContentPatcher() = default;

// On equal versions the installed content wins; with version 2 installed and 3 built in, the
// result is 3. ApplyContent makes the same comparison, and the two must agree.
ContentVersion ContentPatcher::CurrentVersion() const {
    const ContentVersion& installed = store.InstalledVersion();
    if (!installed.IsEmpty() && installed >= settings.builtInVersion)
        return installed;
    return settings.builtInVersion;
}

void ContentPatcher::ApplyContent() {
    const ContentVersion& installed = store.InstalledVersion();
    const bool useInstalled = !installed.IsEmpty() && installed >= settings.builtInVersion;
    std::string data = useInstalled ? ContentData::Merge(store.ActiveFolders(), settings.dataSections) : "";
    config.SetContentText(data, "installed content " + installed.Text());
}

// Without a publisher key FetchManifest answers at once, so done can run before this call returns.
void ContentPatcher::GetUpdateMetadata(Owner owner, MetadataDone done) {
    FetchManifest([owner, this, done = std::move(done)](bool ok) {
        if (owner.expired())
            return;
        done(ok ? std::optional<UpdateMetadata>(Decide(*manifest)) : std::nullopt);
    });
}

// A failed fetch leaves the manifest accepted earlier in place; only one that passes ReadManifest
// replaces it.
void ContentPatcher::FetchManifest(std::function<void(bool ok)> done) {
    if (settings.publicKey.empty()) {
        // The default for a game without a content publisher: nothing to warn about.
        Log::Info("Content: no publisher key is set (content.public_key); content updates are off");
        done(false);
        return;
    }
    HttpRequest request;
    request.url = settings.serverUrl + settings.manifestPath;
    request.timeoutMs = settings.manifestTimeoutMs;
    // The reply can arrive after the patcher is gone. Destroying the patcher expires this weak
    // pointer, so it is tested before any member is touched; the other callbacks below do the
    // same.
    std::weak_ptr<const void> self = alive;
    transport.Send(std::move(request), alive, [this, self, done = std::move(done)](HttpResponse& response) {
        if (self.expired())
            return;
        if (response.networkFailure || response.status != 200) {
            Log::Info("Content: no update information (" +
                      (response.networkFailure ? response.error : response.StatusText()) + ")");
            done(false);
            return;
        }
        ContentManifest read;
        std::string why;
        if (!ReadManifest(response.body, read, why)) {
            onInternalError.Invoke("the content manifest is refused: " + why);
            Log::Error("Content: the content manifest is refused: " + why);
            done(false);
            return;
        }
        manifest = std::move(read);
        done(true);
    });
}

bool ContentPatcher::ReadManifest(const std::string& body, ContentManifest& out, std::string& why) const {
    SignedManifest signedManifest;
    if (!RecordJson::Read(body, signedManifest, &why))
        return false;
    // The signature covers the manifest as text, so it is checked on that exact text before the
    // text is parsed into a record.
    if (!ContentSignature::Verify(signedManifest.manifest, signedManifest.signature, settings.publicKey)) {
        why = "its signature does not verify with the publisher's key";
        return false;
    }
    ContentManifest read;
    if (!RecordJson::Read(signedManifest.manifest, read, &why))
        return false;
    if (!ContentVersion::IsValid(read.content_version)) {
        why = "its content version is not a version";
        return false;
    }
    for (const ContentPackage& p : read.packages) {
        if (!PlainFileName(p.name) || !PlainFileName(p.file) || !Sha256Text(p.sha256) || p.size <= 0 ||
            p.size > settings.maxPackageBytes) {
            why = "a package entry is malformed or too large";
            return false;
        }
    }
    // out is written only after every check has passed, so a refused manifest never reaches the
    // caller half filled.
    out = std::move(read);
    return true;
}

// A build that is too old takes precedence: with min_build 5 and mainBuild 4 the status is 2, even
// if the content is newer. Status 1 needs a strictly newer version, so a manifest with an older
// version starts no update. Optional packages do not count in the size: 10 and 20 plus an optional
// 50 give 30.
UpdateMetadata ContentPatcher::Decide(const ContentManifest& m) const {
    UpdateMetadata metadata;
    metadata.notes = m.notes;
    for (const ContentPackage& p : m.packages)
        metadata.updateSize += p.optional ? 0 : p.size;
    if (m.min_build > settings.mainBuild)
        metadata.updateStatus = 2;
    else if (ContentVersion::Parse(m.content_version) > CurrentVersion())
        metadata.updateStatus = 1;
    return metadata;
}

void ContentPatcher::UpdateGame() {
    if (update && !update->Finished())
        return;
    // Decided afresh, because the content may have been installed since the metadata was asked
    // for; its version is then no longer newer.
    if (!manifest || Decide(*manifest).updateStatus != 1) {
        RaiseError("There is no content update to install", "UpdateGame without an available update");
        return;
    }
    std::vector<ContentPackage> main;
    for (const ContentPackage& p : manifest->packages)
        if (!p.optional)
            main.push_back(p);
    const ContentVersion version = ContentVersion::Parse(manifest->content_version);
    Log::Info("Content: updating to content " + version.Text());
    std::weak_ptr<const void> self = alive;
    update = std::make_shared<PackageJob>(
        transport, store, settings, std::move(main), "content " + version.Text(),
        [this, self, version](const PackageJob::Failure* failure, const std::filesystem::path& staging) {
            if (self.expired())
                return;
            std::string error;
            if (failure)
                return RaiseError(failure->message, failure->exception);
            // The data is checked before the commit, because the commit moves the staging folder
            // into use. If the check fails the commit does not run, and error holds the reason of
            // whichever step failed.
            if (!ContentData::Check(staging, settings.dataSections, error) ||
                !store.CommitVersion(version, staging, error)) {
                store.Discard(staging);
                return RaiseError("The content update cannot be installed", error);
            }
            Log::Info("Content: content " + version.Text() + " is installed");
            onProgressChanged.Invoke(PatcherProgress{1.0f, "Content " + version.Text() + " is installed"});
            onUpdated.Invoke();
        });
    update->Start();
}

void ContentPatcher::LoadGame() {
    // UpdateGame only commits to disk, so the merged data is put in the settings here, before the
    // scene that reads it loads.
    ApplyContent();
    LoadContentScene(0);
}

void ContentPatcher::LoadContentScene(int index) {
    Engine::Current().Scenes().LoadScene(contentFirstScene + index);
}

// The process is created before the manifest is asked for, so a second call during the fetch finds
// it unfinished and returns. If the install fails at once, for example without a publisher key,
// the process is already done when this returns.
void ContentPatcher::InstallPackage(const std::string& name) {
    PackageInstall& install = installs[name];
    if (install.process && !install.process->isDone)
        return;
    install.process = std::make_shared<InstallProcess>();
    // Drops the job of an earlier install, so Tick does not copy its old progress into the new
    // process.
    install.job.reset();
    if (manifest) {
        StartPackageDownload(name);
        return;
    }
    std::weak_ptr<const void> self = alive;
    FetchManifest([this, self, name](bool ok) {
        if (self.expired())
            return;
        if (!ok)
            return FinishInstall(name, "There is no content information from the server");
        StartPackageDownload(name);
    });
}

// Needs a manifest. The entry is copied into the job, which therefore does not depend on the
// manifest staying the same during the download.
void ContentPatcher::StartPackageDownload(const std::string& name) {
    const ContentPackage* found = nullptr;
    for (const ContentPackage& p : manifest->packages)
        if (p.name == name && p.optional)
            found = &p;
    if (!found)
        return FinishInstall(name, "The server offers no content package \"" + name + "\"");
    std::weak_ptr<const void> self = alive;
    auto job = std::make_shared<PackageJob>(
        transport, store, settings, std::vector<ContentPackage>{*found}, "package " + name,
        [this, self, name](const PackageJob::Failure* failure, const std::filesystem::path& staging) {
            if (self.expired())
                return;
            std::string error;
            if (failure) {
                Log::Error("Content: " + failure->exception);
                return FinishInstall(name, failure->message);
            }
            if (!ContentData::Check(staging, settings.dataSections, error) ||
                !store.CommitPackage(name, staging, error)) {
                store.Discard(staging);
                Log::Error("Content: package " + name + ": " + error);
                return FinishInstall(name, "The content package cannot be installed");
            }
            Log::Info("Content: package " + name + " is installed");
            FinishInstall(name, "");
        });
    installs[name].job = job;
    job->Start();
}

// An empty error means success. The guard lets a process finish only once.
void ContentPatcher::FinishInstall(const std::string& name, const std::string& error) {
    auto it = installs.find(name);
    if (it == installs.end() || !it->second.process || it->second.process->isDone)
        return;
    // Held by its own pointer, because onComplete may start the same install again and replace the
    // process in the map.
    std::shared_ptr<InstallProcess> process = it->second.process;
    process->isDone = true;
    process->error = error;
    if (error.empty()) {
        process->patcherProgress = PatcherProgress{1.0f, "Installed"};
        ApplyContent();
    }
    if (process->onComplete)
        process->onComplete();
}

std::shared_ptr<InstallProcess> ContentPatcher::GetInstallProcess(const std::string& name) const {
    auto it = installs.find(name);
    return it == installs.end() ? nullptr : it->second.process;
}

void ContentPatcher::Tick() {
    if (update && !update->Finished())
        onProgressChanged.Invoke(update->Progress());
    // An install still waiting for the manifest has no job yet and is passed over.
    for (auto& [name, install] : installs) {
        if (install.job && install.process && !install.process->isDone)
            install.process->patcherProgress = install.job->Progress();
    }
}

void ContentPatcher::RaiseError(const std::string& message, const std::string& exception) {
    Log::Error("Content: " + message + " (" + exception + ")");
    onError.Invoke(PatcherErrorMessage{message, exception, ""});
}

} // namespace pixora
