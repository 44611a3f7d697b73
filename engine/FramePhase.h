#pragma once

namespace pixora {

// The passes of one frame, in the order Engine::Frame runs them.
enum class FramePhase {
    Input,       // front ends feed input; then UI events are dispatched
    FixedUpdate, // zero or more fixed steps
    Http,        // request completions
    Update,
    Routines,
    Tweens,
    LateUpdate,
    EndOfFrame, // scene loads, then freeing destroyed objects
    Render,
};

constexpr int framePhaseCount = 9;

} // namespace pixora
