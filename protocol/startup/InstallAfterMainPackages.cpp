/*
 * Runs a list of package installs in sequence as a routine, then hands over to the loader to start
 * the game. Awake must have found the loader before the routine starts. Each wait polls Finished,
 * and install errors are logged without ending the loop.
 */
#include "protocol/startup/InstallAfterMainPackages.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "sdk/content/PatcherLoader.h"

namespace pixora {

void InstallAfterMainPackages::Awake() {
    loader = Object().GetComponent<PatcherLoader>();
}

// False for a missing loader, an index past the list or a name with no process, so a wait on such
// an index would not end by itself.
bool InstallAfterMainPackages::Finished(size_t index) const {
    std::shared_ptr<InstallProcess> process =
        loader && index < packagesNames.size() ? loader->GetInstallProcess(packagesNames[index]) : nullptr;
    return process && process->isDone;
}

Routine InstallAfterMainPackages::InstallPackages() {
    if (!loader) {
        Log::Error("InstallAfterMainPackages: no content patcher loader on " + Object().Name());
        co_return;
    }
    // The waits capture only this and an index: the routine ends with its owner.
    for (size_t i = 0; i < packagesNames.size(); ++i) {
        loader->InstallPackage(packagesNames[i]);
        if (!loader->GetInstallProcess(packagesNames[i])) {
            // A name the patcher does not know has no process to wait for.
            Log::Error("InstallAfterMainPackages: no install of \"" + packagesNames[i] +
                       "\" started; going on");
            // Skips the wait, which has no process to report done.
            continue;
        }
        WaitUntil installed([this, i] { return Finished(i); });
        co_await installed;
        // Fetched afresh because the wait yields no process; isDone alone does not tell success
        // from failure.
        if (std::shared_ptr<InstallProcess> process = loader->GetInstallProcess(packagesNames[i]);
            process && !process->error.empty())
            Log::Warning("InstallAfterMainPackages: \"" + packagesNames[i] + "\" failed: " + process->error);
    }
    // The empty check comes first because back() needs an entry and size() - 1 would wrap around.
    if (!packagesNames.empty() && loader->GetInstallProcess(packagesNames.back())) {
        const size_t last = packagesNames.size() - 1;
        WaitUntil lastInstalled([this, last] { return Finished(last); });
        co_await lastInstalled;
    }
    loader->LoadGame();
}

} // namespace pixora
