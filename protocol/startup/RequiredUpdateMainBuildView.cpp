/*
 * Quits the app and opens the store page on a button press, or only logs an error when no
 * application is set.
 */
#include "protocol/startup/RequiredUpdateMainBuildView.h"

#include "engine/Application.h"
#include "engine/Log.h"

namespace pixora {

void RequiredUpdateMainBuildView::Close() {
    if (!application) {
        Log::Error("RequiredUpdateMainBuildView: the scene did not hand it the application");
        return;
    }
    application->Quit();
    application->OpenURL(storeUrl);
}

} // namespace pixora
