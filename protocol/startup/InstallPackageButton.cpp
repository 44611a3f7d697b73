/*
 * Switches a content package between its play, install and status views. The first enable that has
 * a loader picks the view. An unfinished install found there, or one begun by StartInstall, goes
 * through Watch, Update copies its progress to the screen, and OnComplete acts on its end. These
 * steps share installProcess, and a null one leaves Update and OnComplete idle.
 */
#include "protocol/startup/InstallPackageButton.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/content/PatcherLoader.h"

namespace pixora {

// The match is by address, so a caller must pass one of the three members itself; a copy of a Ref
// would match none and hide every view.
void InstallPackageButton::ShowOnly(const Ref<GameObject>& shown) {
    for (const Ref<GameObject>* view : {&playButton, &installButton, &statusObject}) {
        if (GameObject* o = view->Get())
            o->SetActive(view == &shown);
    }
}

void InstallPackageButton::OnEnable() {
    if (checked || !loader)
        return;
    // Set only once a loader is there, so an enable without one leaves the check to a later
    // enable.
    checked = true;
    if (loader->IsPackageInstalled(packageName)) {
        ShowOnly(playButton);
        return;
    }
    std::shared_ptr<InstallProcess> process = loader->GetInstallProcess(packageName);
    if (process && !process->isDone) {
        Watch(process);
        ShowOnly(statusObject);
    } else {
        ShowOnly(installButton);
    }
}

void InstallPackageButton::StartInstall() {
    if (!loader) {
        Log::Error("InstallPackageButton: the scene did not hand it the content patcher loader");
        return;
    }
    loader->InstallPackage(packageName);
    Watch(loader->GetInstallProcess(packageName));
    ShowOnly(statusObject);
}

void InstallPackageButton::Watch(std::shared_ptr<InstallProcess> process) {
    installProcess = std::move(process);
    if (!installProcess)
        return;
    // The process is shared and can outlive this button, so the callback holds a Ref and does
    // nothing once the button is gone.
    Ref<InstallPackageButton> self(this);
    installProcess->onComplete = [self] {
        if (InstallPackageButton* me = self.Get())
            me->OnComplete();
    };
    // An install that ended before it was watched completes at once.
    if (installProcess->isDone)
        OnComplete();
}

void InstallPackageButton::Update() {
    // Stopping at isDone keeps the last progress status from overwriting the error that OnComplete
    // wrote.
    if (!installProcess || installProcess->isDone || !installProcess->patcherProgress)
        return;
    if (Image* bar = progressBar.Get())
        bar->SetFillAmount(installProcess->patcherProgress->progress);
    if (Text* t = statusText.Get())
        t->text = installProcess->patcherProgress->status;
}

void InstallPackageButton::OnComplete() {
    if (!installProcess || !installProcess->isDone)
        return;
    if (installProcess->error.empty()) {
        ShowOnly(playButton);
        installProcess.reset();
        return;
    }
    // The status view stays, now telling why.
    if (Text* t = statusText.Get())
        t->text = installProcess->error;
}

} // namespace pixora
