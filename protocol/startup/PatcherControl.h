#pragma once

#include "engine/Behaviour.h"
#include "sdk/content/PatcherTypes.h"

#include <optional>

namespace pixora {

class PatcherLoader;
class RequiredUpdateMainBuildView;
class UpdateInfoWindow;

// The update scene's decision. Once, when first enabled, it asks the content
// patcher for the update information and then: a new main build required
// (status 2) shows the required-update window; an optional content update
// (status 1) asks the player, whose OK starts the update and whose cancel
// plays the installed content; anything else loads the game content.
// Without update information (server down, none published, a manifest that
// does not verify) the installed content is played too: only a main build
// too old for the published content stops the player.
class PatcherControl : public Behaviour {
public:
    // --- Set in the scene. ---
    UpdateInfoWindow* updateInfoWindow = nullptr;
    RequiredUpdateMainBuildView* requiredUpdateMainBuildWindow = nullptr;

    void Awake() override;
    void OnEnable() override;

    // The decision on one answer of the patcher.
    void Decide(const std::optional<UpdateMetadata>& metadata);

private:
    PatcherLoader* loader = nullptr; // on the same object
    bool asked = false;
};

} // namespace pixora
