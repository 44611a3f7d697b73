/*
 * Fills the update window's texts and rewires its buttons; a text or button reference that
 * resolves to nothing is skipped, so a scene may leave some out.
 */
#include "sdk/content/UpdateInfoWindow.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <cstdio>

namespace pixora {

// The units step at 1024: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB".
std::string UpdateInfoWindow::SizeText(int64_t bytes) {
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// Clearing first keeps one action per button: when the window is used again, a click would
// otherwise run the earlier offer's action too. Listeners attached elsewhere go as well.
void UpdateInfoWindow::Bind(const Ref<Button>& button, std::function<void()> action) {
    if (Button* b = button.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(action));
    }
}

void UpdateInfoWindow::SetOkAction(std::function<void()> action) {
    Bind(okButton, std::move(action));
}

void UpdateInfoWindow::SetCancelAction(std::function<void()> action) {
    Bind(cancelButton, std::move(action));
}

void UpdateInfoWindow::SetPatchSize(int64_t bytes) {
    if (Text* t = patchSizeText.Get())
        t->text = sizeLabel + SizeText(bytes);
}

void UpdateInfoWindow::SetReleaseNotes(const std::string& notes) {
    if (Text* t = releaseNotesText.Get())
        t->text = notes;
}

void UpdateInfoWindow::Show() {
    Object().SetActive(true);
}

void UpdateInfoWindow::Hide() {
    Object().SetActive(false);
}

} // namespace pixora
