#include "engine/routines/RoutineRunner.h"

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cstdint>

namespace pixora {
namespace {

// Game time is a sum of frame deltas; a wait due within this margin is over.
constexpr double timeEpsilon = 1e-6;

bool Finished(const RoutineEntry& e) {
    return !e.root;
}

} // namespace

RoutineRunner::~RoutineRunner() {
    Clear();
}

RoutineHandle RoutineRunner::Start(Behaviour& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h)
        return {};
    auto entry = std::make_unique<RoutineEntry>();
    RoutineEntry* e = entry.get();
    e->id = nextId++;
    e->runner = this;
    e->owner = &owner;
    e->root = h;
    e->leaf = h;
    h.promise().entry = e;
    if (owner.liveRoutines != UINT16_MAX)
        ++owner.liveRoutines;
    entries.push_back(std::move(entry));
    ++depth;
    Resume(*e);
    --depth;
    RoutineHandle handle = Finished(*e) ? RoutineHandle{} : RoutineHandle{e->id};
    if (depth == 0)
        Sweep();
    return handle;
}

void RoutineRunner::Resume(RoutineEntry& e) {
    e.running = true;
    e.wait = RoutineEntry::Wait::None;
    e.condition = nullptr;
    e.leaf.resume();
    e.running = false;
    if (e.root.done() || e.cancelled)
        End(e);
}

void RoutineRunner::End(RoutineEntry& e) {
    // Cleared first: destroying the frames runs destructors, which may stop
    // more routines (this one must read as finished by then).
    Routine::Handle root = e.root;
    e.root = {};
    if (e.owner->liveRoutines != UINT16_MAX)
        --e.owner->liveRoutines;
    root.destroy();
}

void RoutineRunner::Suspend(RoutineEntry& entry, std::coroutine_handle<> leaf, RoutineEntry::Wait wait) {
    entry.leaf = leaf;
    entry.wait = wait;
    // Waits end no earlier than the next frame, whether they begin inside a
    // frame (the frame count moves on at its end) or between frames.
    int64_t frame = clock.FrameCount();
    entry.notBeforeFrame = Engine::Exists() && Engine::Current().InFrame() ? frame + 1 : frame;
}

void RoutineRunner::Stop(RoutineHandle handle) {
    if (!handle)
        return;
    for (size_t i = 0; i < entries.size(); ++i) {
        RoutineEntry& e = *entries[i];
        if (e.id != handle.Id() || Finished(e))
            continue;
        e.cancelled = true;
        if (!e.running)
            End(e);
        return;
    }
}

void RoutineRunner::StopAll(const Behaviour& owner) {
    // Most behaviours run none: destroying a big grid stays linear however
    // many routines other objects run.
    if (owner.liveRoutines == 0)
        return;
    for (size_t i = 0; i < entries.size(); ++i) {
        RoutineEntry& e = *entries[i];
        if (e.owner != &owner || Finished(e))
            continue;
        e.cancelled = true;
        if (!e.running)
            End(e);
    }
}

size_t RoutineRunner::CountFor(const Behaviour& owner) const {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const auto& e) {
        return e->owner == &owner && !Finished(*e) && !e->cancelled;
    }));
}

size_t RoutineRunner::Count() const {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                             [](const auto& e) { return !Finished(*e) && !e->cancelled; }));
}

void RoutineRunner::Step() {
    ++depth;
    int64_t frame = clock.FrameCount();
    double now = clock.Time();
    // Routines started during the pass already ran to their first wait.
    size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *entries[i];
        if (Finished(e) || e.cancelled || frame < e.notBeforeFrame)
            continue;
        bool ready = false;
        switch (e.wait) {
        case RoutineEntry::Wait::Seconds:
            ready = now + timeEpsilon >= e.until;
            break;
        case RoutineEntry::Wait::Frame:
            ready = true;
            break;
        case RoutineEntry::Wait::Condition:
            ready = !e.condition || e.condition();
            break;
        case RoutineEntry::Wait::None:
            break;
        }
        if (ready && !Finished(e) && !e.cancelled)
            Resume(e);
        count = std::min(count, entries.size());
    }
    --depth;
    if (depth == 0)
        Sweep();
}

void RoutineRunner::Sweep() {
    std::erase_if(entries, [](const auto& e) { return Finished(*e); });
}

void RoutineRunner::Clear() {
    for (size_t i = 0; i < entries.size(); ++i) {
        RoutineEntry& e = *entries[i];
        if (!Finished(e) && !e.running)
            End(e);
    }
    std::erase_if(entries, [](const auto& e) { return !e->running; });
}

} // namespace pixora
