#pragma once

#include "engine/Behaviour.h"

namespace pixora {

// The app's first scene: asks for the frame rate and goes on to the scene
// at the next build position (the update scene).
class FirstScene : public Behaviour {
public:
    // --- Set in the scene. ---
    int targetFrameRate = 60;

    void OnEnable() override;

private:
    bool done = false;
};

} // namespace pixora
