/*
 * Shows an error text in a window and ties its close button to quitting.
 */
#include "protocol/startup/ErrorWindow.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace pixora {

void ErrorWindow::Awake() {
    Button* close = closeButton.Get();
    if (!close)
        return;
    // Copied so the listener does not reach through this; a later change of the member has no
    // effect on it.
    Application* app = application;
    close->onClick.AddListener([app] {
        if (app)
            app->Quit();
    });
}

void ErrorWindow::Show(const std::string& errorMessage) {
    if (Text* t = errorText.Get())
        t->text = errorMessage;
    Object().SetActive(true);
}

} // namespace pixora
