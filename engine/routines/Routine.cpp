/*
 * Passes control between nested routine frames: awaiting a routine jumps into its frame, and its
 * end jumps back to the frame that awaited it.
 */
#include "engine/routines/Routine.h"

#include "engine/Log.h"

#include <string>

namespace pixora {

std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    std::coroutine_handle<> next = h.promise().continuation;
    return next ? next : std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends; the frame that awaited it goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Log::Error("Routine failed");
    }
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
    // The nested frame needs the entry before it runs, since its own waits find their runner
    // through it.
    handle.promise().entry = awaiting.promise().entry;
    handle.promise().continuation = awaiting;
    return handle;
}

} // namespace pixora
