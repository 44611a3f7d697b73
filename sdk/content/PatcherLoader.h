#pragma once

#include "engine/Behaviour.h"
#include "engine/ui/Event.h"
#include "protocol/records/ContentVersion.h"
#include "sdk/content/PatcherTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pixora {

class ContentPatcher;

// The content patcher as a scene object sees it: its operations, and its
// events re-raised here for as long as this component lives, so listeners
// wired in the scene end with the scene. Without a patcher every operation
// logs a line and reports nothing.
class PatcherLoader : public Behaviour {
public:
    // --- Set in the scene. ---
    ContentPatcher* patcher = nullptr;

    void GetUpdateMetadata(std::function<void(std::optional<UpdateMetadata>)> done);
    void UpdateGame();
    void LoadGame();
    void LoadContentScene(int index);
    ContentVersion CurrentVersion() const;
    bool IsPackageInstalled(const std::string& name) const;
    void InstallPackage(const std::string& name);
    std::shared_ptr<InstallProcess> GetInstallProcess(const std::string& name) const;

    Event<const PatcherErrorMessage&> onError;
    Event<const std::string&> onInternalError;
    Event<const PatcherProgress&> onProgressChanged;
    Event<> onUpdated;

    void Awake() override;
    void OnDestroy() override;

private:
    bool Wired() const;

    int errorId = 0, internalId = 0, progressId = 0, updatedId = 0;
};

} // namespace pixora
