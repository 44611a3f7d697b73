#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <string>

namespace pixora {

class Application;
class Button;
class PatcherLoader;
class Text;

// Shows a content patcher error and the ways on from it: retrying the
// update, or playing the content already installed (which the failed update
// left as it was). A close button, where the scene has one, quits the app.
class ErrorWindow : public Behaviour {
public:
    // --- Set in the scene. ---
    Ref<Text> errorText;
    Ref<Button> closeButton;
    Ref<Button> retryButton;
    Ref<Button> playButton;
    PatcherLoader* loader = nullptr;
    Application* application = nullptr;

    void Show(const std::string& errorMessage);
    void Hide();
    // Hides the window and starts the update again.
    void Retry();
    // Hides the window and loads the installed content.
    void Play();

    void Awake() override;
};

} // namespace pixora
