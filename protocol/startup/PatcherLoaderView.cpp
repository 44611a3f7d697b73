/*
 * Puts what the patcher reports on screen and in the log. The version is written once, on the
 * first enable, while the event handlers write whenever they are called. Widgets and the error
 * window may be unset, and their part is then skipped.
 */
#include "protocol/startup/PatcherLoaderView.h"

#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/startup/ErrorWindow.h"
#include "sdk/content/PatcherLoader.h"

namespace pixora {

void PatcherLoaderView::OnEnable() {
    if (shownVersion)
        return;
    shownVersion = true;
    // No loader gives the same empty version as a loader with no content, and both leave the text
    // blank.
    ContentVersion version = loader ? loader->CurrentVersion() : ContentVersion();
    if (Text* t = versionText.Get())
        t->text = version.IsEmpty() ? std::string() : version.Text();
}

void PatcherLoaderView::LogException(const std::string& exception, const std::string& inner) {
    if (!exception.empty())
        Log::Error(exception);
    if (!inner.empty())
        Log::Error(inner);
}

// The player sees only the message; the exception texts go to the log.
void PatcherLoaderView::OnError(const PatcherErrorMessage& message) {
    if (errorWindow)
        errorWindow->Show(message.message);
    LogException(message.exception, message.innerException);
}

void PatcherLoaderView::OnInternalError(const std::string& exception) {
    LogException(exception, "");
}

void PatcherLoaderView::OnProgressChanged(const PatcherProgress& progress) {
    if (Image* bar = progressBar.Get())
        bar->SetFillAmount(progress.progress);
    if (Text* t = progressText.Get())
        t->text = progress.status;
}

} // namespace pixora
