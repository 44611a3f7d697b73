#pragma once

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pixora {

class Behaviour;
class Clock;

// One top-level routine in flight and what its innermost frame waits for.
struct RoutineEntry {
    enum class Wait { None, Seconds, Frame, Condition };

    uint64_t id = 0;
    class RoutineRunner* runner = nullptr;
    Behaviour* owner = nullptr;
    Routine::Handle root;         // owns the whole chain of nested frames
    std::coroutine_handle<> leaf; // the frame to resume
    Wait wait = Wait::None;
    double until = 0.0;              // game time, for Seconds
    int64_t notBeforeFrame = 0;      // waits never end in the frame they began
    std::function<bool()> condition; // for Condition
    bool running = false;            // on the stack right now: cannot be destroyed yet
    bool cancelled = false;
};

// Runs every routine of the engine in the routine pass of each frame, in the
// order they were started. Stopping never destroys a frame that is on the
// stack: it is marked and destroyed as soon as it suspends.
class RoutineRunner {
public:
    explicit RoutineRunner(const Clock& clock) : clock(clock) {}
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Runs the routine at once up to its first wait; returns an empty handle
    // when it finished without waiting.
    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Behaviour& owner);
    size_t CountFor(const Behaviour& owner) const;
    size_t Count() const;

    // The routine pass: resumes every routine whose wait is over.
    void Step();
    // Drops every routine (engine shutdown).
    void Clear();

    // Called by the waits from inside a suspended frame.
    void Suspend(RoutineEntry& entry, std::coroutine_handle<> leaf, RoutineEntry::Wait wait);
    const Clock& GetClock() const { return clock; }

private:
    void Resume(RoutineEntry& entry);
    // Destroys the entry's frames (it reads as finished from then on).
    void End(RoutineEntry& entry);
    void Sweep();

    const Clock& clock;
    std::vector<std::unique_ptr<RoutineEntry>> entries;
    uint64_t nextId = 1;
    int depth = 0; // nested Step/Start calls, so sweeping waits for the outermost
};

} // namespace pixora
