#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "sdk/content/PatcherTypes.h"

#include <memory>
#include <string>

namespace pixora {

class GameObject;
class Image;
class PatcherLoader;
class Text;

// A button for one optional content package, in one of three views: play
// (installed), install (not installed), or the status view with progress
// while an install runs. A failed install stays on the status view with the
// patcher's error.
class InstallPackageButton : public Behaviour {
public:
    // --- Set in the scene. ---
    std::string packageName;
    Ref<GameObject> playButton;
    Ref<GameObject> installButton;
    Ref<GameObject> statusObject;
    Ref<Image> progressBar;
    Ref<Text> statusText;
    PatcherLoader* loader = nullptr;

    std::shared_ptr<InstallProcess> installProcess;

    // Bound to the install button.
    void StartInstall();

    void OnEnable() override;
    void Update() override;

private:
    void Watch(std::shared_ptr<InstallProcess> process);
    void OnComplete();
    void ShowOnly(const Ref<GameObject>& shown);

    bool checked = false;
};

} // namespace pixora
