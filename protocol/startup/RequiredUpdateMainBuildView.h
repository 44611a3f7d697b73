#pragma once

#include "engine/Behaviour.h"

#include <string>

namespace pixora {

class Application;

// Shown when the published content needs a newer main build: its only
// action quits and opens the store page.
class RequiredUpdateMainBuildView : public Behaviour {
public:
    // --- Set in the scene. ---
    Application* application = nullptr;
    std::string storeUrl;

    // Bound to the window's button.
    void Close();
};

} // namespace pixora
