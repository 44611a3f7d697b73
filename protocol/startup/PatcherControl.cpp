/*
 * Asks the loader for update metadata once, when first enabled, and picks how the app goes on from
 * the answer. Decide either loads the installed content, stops at the required-update window, or
 * offers a choice whose buttons call the loader. Awake must run first, since it finds the loader
 * on the same object.
 */
#include "protocol/startup/PatcherControl.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "protocol/startup/RequiredUpdateMainBuildView.h"
#include "sdk/content/PatcherLoader.h"
#include "sdk/content/UpdateInfoWindow.h"

namespace pixora {

void PatcherControl::Awake() {
    loader = Object().GetComponent<PatcherLoader>();
}

void PatcherControl::OnEnable() {
    if (asked)
        return;
    // Set before the loader check, so enabling the object again never repeats the request, even
    // when no loader was found.
    asked = true;
    if (!loader) {
        Log::Error("PatcherControl: no content patcher loader on " + Object().Name());
        return;
    }
    Ref<PatcherControl> self(this);
    loader->GetUpdateMetadata([self](std::optional<UpdateMetadata> metadata) {
        if (PatcherControl* me = self.Get())
            me->Decide(metadata);
    });
}

void PatcherControl::Decide(const std::optional<UpdateMetadata>& metadata) {
    if (!loader)
        return;
    if (!metadata) {
        Log::Info("No content update information: starting with the installed content");
        loader->LoadGame();
        return;
    }
    // Status 2 ends here with neither LoadGame nor UpdateGame called, whether or not the window is
    // set.
    if (metadata->updateStatus == 2) {
        if (requiredUpdateMainBuildWindow)
            requiredUpdateMainBuildWindow->Object().SetActive(true);
        return;
    }
    // Status 1 without a window falls through to LoadGame below, as does status 0.
    if (metadata->updateStatus == 1 && updateInfoWindow) {
        UpdateInfoWindow* window = updateInfoWindow;
        // The button actions hold their own Refs and not this object, so they work without it.
        Ref<UpdateInfoWindow> windowRef(window);
        Ref<PatcherLoader> loaderRef(loader);
        window->SetOkAction([windowRef, loaderRef] {
            if (UpdateInfoWindow* w = windowRef.Get())
                w->Hide();
            if (PatcherLoader* l = loaderRef.Get())
                l->UpdateGame();
        });
        // The update is optional: declining it plays the installed content,
        // and the next start asks again.
        window->SetCancelAction([windowRef, loaderRef] {
            if (UpdateInfoWindow* w = windowRef.Get())
                w->Hide();
            Log::Info("The content update is declined: starting with the installed content");
            if (PatcherLoader* l = loaderRef.Get())
                l->LoadGame();
        });
        window->SetPatchSize(metadata->updateSize);
        window->SetReleaseNotes(metadata->notes);
        window->Show();
        return;
    }
    loader->LoadGame();
}

} // namespace pixora
