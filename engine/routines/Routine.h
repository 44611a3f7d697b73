#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace pixora {

struct RoutineEntry;

// A timed routine: a C++20 coroutine that runs on the main thread and waits with
// `co_await WaitSeconds(s)`, `co_await NextFrame()`, `co_await WaitUntil(pred)`.
// Start one with Behaviour::StartRoutine (it runs at once up to its first wait);
// `co_await OtherRoutine()` runs a nested routine to its end first. A routine
// belongs to the behaviour that started it and ends when that behaviour's object
// is destroyed or deactivated, or on StopAllRoutines / StopRoutine.
//
// Pass values as parameters, not lambda captures: a lambda coroutine's captures
// die with the lambda while the routine still runs.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineEntry* entry = nullptr;        // the top-level run this frame belongs to
        std::coroutine_handle<> continuation; // the routine awaiting this one, if nested

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle); }
    // Hands the frame over to a runner.
    Handle Release() { return std::exchange(handle, {}); }

    // Awaiting a routine runs it nested; the awaiting routine goes on when it ends.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle)
            handle.destroy();
        handle = {};
    }
    Handle handle;
};

} // namespace pixora
