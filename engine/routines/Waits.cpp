/*
 * Parks a routine in its runner's entry: a wait finds the entry through the frame's promise, has
 * the runner note which frame to resume and for what kind of wait, then adds the deadline or
 * condition.
 */
#include "engine/routines/Waits.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/routines/RoutineRunner.h"

namespace pixora {
namespace {

RoutineEntry* EntryOf(Routine::Handle h) {
    RoutineEntry* entry = h.promise().entry;
    if (!entry)
        Log::Error("A wait was awaited outside a started routine; it never resumes");
    return entry;
}

} // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
    if (RoutineEntry* entry = EntryOf(h)) {
        entry->runner->Suspend(*entry, h, RoutineEntry::Wait::Seconds);
        // Game time, so 1.5 seconds begun at time 10 are due at 11.5.
        entry->until = entry->runner->GetClock().Time() + seconds;
    }
}

void NextFrame::await_suspend(Routine::Handle h) const {
    if (RoutineEntry* entry = EntryOf(h))
        entry->runner->Suspend(*entry, h, RoutineEntry::Wait::Frame);
}

void WaitUntil::await_suspend(Routine::Handle h) {
    if (RoutineEntry* entry = EntryOf(h)) {
        entry->runner->Suspend(*entry, h, RoutineEntry::Wait::Condition);
        entry->condition = std::move(condition);
    }
}

} // namespace pixora
