#pragma once

#include "engine/routines/Routine.h"

#include <functional>

namespace pixora {

// Waits a number of game seconds (scaled time). Resumes in the first later
// frame whose game time reaches the start time plus the seconds; never in the
// frame it was started.
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double seconds) : seconds(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits until the routine pass of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Goes on at once when the condition already holds, otherwise checks it once a
// frame in the routine pass and resumes in the first frame it holds.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> condition) : condition(std::move(condition)) {}
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

} // namespace pixora
