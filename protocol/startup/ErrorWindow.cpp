/*
 * Wires the window's buttons once in Awake, then lets callers bring the window up with a message.
 * Retry and Play both hide it and hand control to the loader, which either updates or loads the
 * installed content. Buttons left unset in the scene are skipped.
 */
#include "protocol/startup/ErrorWindow.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "sdk/content/PatcherLoader.h"

namespace pixora {

void ErrorWindow::Awake() {
    Ref<ErrorWindow> self(this);
    if (Button* close = closeButton.Get()) {
        // Copied when Awake runs, so an application assigned later does not reach this button.
        Application* app = application;
        close->onClick.AddListener([app] {
            if (app)
                app->Quit();
        });
    }
    if (Button* retry = retryButton.Get())
        retry->onClick.AddListener([self] {
            if (ErrorWindow* w = self.Get())
                w->Retry();
        });
    if (Button* play = playButton.Get())
        play->onClick.AddListener([self] {
            if (ErrorWindow* w = self.Get())
                w->Play();
        });
}

void ErrorWindow::Show(const std::string& errorMessage) {
    if (Text* t = errorText.Get())
        t->text = errorMessage;
    Object().SetActive(true);
}

void ErrorWindow::Hide() {
    Object().SetActive(false);
}

void ErrorWindow::Retry() {
    // Hiding comes before the loader call, so a Show made during UpdateGame is not undone here.
    Hide();
    if (!loader) {
        Log::Error("ErrorWindow: the scene did not hand it the content patcher");
        return;
    }
    Log::Info("The content update is tried again");
    loader->UpdateGame();
}

void ErrorWindow::Play() {
    Hide();
    if (!loader) {
        Log::Error("ErrorWindow: the scene did not hand it the content patcher");
        return;
    }
    Log::Info("The content update is left for later: starting with the installed content");
    loader->LoadGame();
}

} // namespace pixora
