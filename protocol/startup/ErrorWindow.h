#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <string>

namespace pixora {

class Application;
class Button;
class Text;

// Shows a content patcher error; its close button quits the app.
class ErrorWindow : public Behaviour {
public:
    // --- Set in the scene. ---
    Ref<Text> errorText;
    Ref<Button> closeButton;
    Application* application = nullptr;

    void Show(const std::string& errorMessage);

    void Awake() override;
};

} // namespace pixora
