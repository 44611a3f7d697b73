#include "protocol/startup/InstallAfterMainPackages.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "sdk/content/PatcherLoader.h"

namespace pixora {

void InstallAfterMainPackages::Awake() {
    loader = Object().GetComponent<PatcherLoader>();
}

Routine InstallAfterMainPackages::InstallPackages() {
    if (!loader) {
        Log::Error("InstallAfterMainPackages: no content patcher loader on " + Object().Name());
        co_return;
    }
    PatcherLoader* patcher = loader;
    auto done = [patcher](const std::string& name) {
        std::shared_ptr<InstallProcess> process = patcher->GetInstallProcess(name);
        return process && process->isDone;
    };
    for (const std::string& name : packagesNames) {
        patcher->InstallPackage(name);
        if (!patcher->GetInstallProcess(name)) {
            // A name the patcher does not know has no process to wait for.
            Log::Error("InstallAfterMainPackages: no install of \"" + name + "\" started; going on");
            continue;
        }
        co_await WaitUntil([done, name] { return done(name); });
        if (std::shared_ptr<InstallProcess> process = patcher->GetInstallProcess(name);
            process && !process->error.empty())
            Log::Warning("InstallAfterMainPackages: \"" + name + "\" failed: " + process->error);
    }
    if (!packagesNames.empty() && patcher->GetInstallProcess(packagesNames.back())) {
        const std::string last = packagesNames.back();
        co_await WaitUntil([done, last] { return done(last); });
    }
    patcher->LoadGame();
}

} // namespace pixora
