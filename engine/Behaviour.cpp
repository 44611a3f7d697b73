/*
 * Passes a behaviour's frame-update switch and its routine calls on to the current engine's
 * lifecycle and routine runner.
 */
#include "engine/Behaviour.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/routines/RoutineRunner.h"

namespace pixora {

void Behaviour::SetFrameUpdates(bool on) {
    Engine::Current().GetLifecycle().SetFrameUpdates(*this, on);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // The behaviour's own enabled switch is not checked here, only the object's activity.
    if (IsDestroyed() || !Object().ActiveInHierarchy()) {
        Log::Warning("Routine not started: " + Object().Path() + " is not active");
        return {};
    }
    return Engine::Current().Routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    Engine::Current().Routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    // Does nothing when no engine exists, unlike the other methods here, which need one.
    if (Engine::Exists())
        Engine::Current().Routines().StopAll(*this);
}

size_t Behaviour::RunningRoutineCount() const {
    return Engine::Current().Routines().CountFor(*this);
}

} // namespace pixora
