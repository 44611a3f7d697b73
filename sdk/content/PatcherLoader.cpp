/*
 * Forwards calls from the scene to one ContentPatcher and passes that patcher's events on through
 * its own. Awake subscribes and keeps the four listener ids, and OnDestroy gives them back, so
 * patcher must be set before Awake and stay the same object until OnDestroy.
 */
#include "sdk/content/PatcherLoader.h"

#include "engine/Log.h"
#include "sdk/content/ContentPatcher.h"

namespace pixora {

bool PatcherLoader::Wired() const {
    if (patcher)
        return true;
    Log::Error("PatcherLoader: the scene did not hand it the content patcher");
    return false;
}

void PatcherLoader::Awake() {
    if (!patcher)
        return;
    // The patcher outlives the scene: these listeners are removed in OnDestroy.
    errorId = patcher->onError.AddListener([this](const PatcherErrorMessage& m) { onError.Invoke(m); });
    internalId =
        patcher->onInternalError.AddListener([this](const std::string& e) { onInternalError.Invoke(e); });
    progressId = patcher->onProgressChanged.AddListener(
        [this](const PatcherProgress& p) { onProgressChanged.Invoke(p); });
    updatedId = patcher->onUpdated.AddListener([this] { onUpdated.Invoke(); });
}

// The listeners capture this, so one left on the patcher would call into a destroyed component.
void PatcherLoader::OnDestroy() {
    if (!patcher)
        return;
    patcher->onError.RemoveListener(errorId);
    patcher->onInternalError.RemoveListener(internalId);
    patcher->onProgressChanged.RemoveListener(progressId);
    patcher->onUpdated.RemoveListener(updatedId);
}

// Without a patcher done still gets its answer, nullopt, before this returns, so a caller waiting
// on it is not left hanging.
void PatcherLoader::GetUpdateMetadata(std::function<void(std::optional<UpdateMetadata>)> done) {
    if (!Wired()) {
        done(std::nullopt);
        return;
    }
    patcher->GetUpdateMetadata(AliveToken(), std::move(done));
}

void PatcherLoader::UpdateGame() {
    if (Wired())
        patcher->UpdateGame();
}

void PatcherLoader::LoadGame() {
    if (Wired())
        patcher->LoadGame();
}

void PatcherLoader::LoadContentScene(int index) {
    if (Wired())
        patcher->LoadContentScene(index);
}

// The queries test patcher directly instead of calling Wired, so asking without one gives a
// default version, false or null and no log line.
ContentVersion PatcherLoader::CurrentVersion() const {
    return patcher ? patcher->CurrentVersion() : ContentVersion();
}

bool PatcherLoader::IsPackageInstalled(const std::string& name) const {
    return patcher && patcher->IsPackageInstalled(name);
}

void PatcherLoader::InstallPackage(const std::string& name) {
    if (Wired())
        patcher->InstallPackage(name);
}

std::shared_ptr<InstallProcess> PatcherLoader::GetInstallProcess(const std::string& name) const {
    return patcher ? patcher->GetInstallProcess(name) : nullptr;
}

} // namespace pixora
