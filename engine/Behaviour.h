#pragma once

#include "engine/Component.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/routines/Waits.h"

#include <type_traits>

namespace pixora {

// A component with game logic. Override only what the class needs: the engine
// calls the per-frame methods only on types that override them, so a million
// idle cells cost nothing per frame.
class Behaviour : public Component {
public:
    // Every frame, after the fixed steps and the HTTP completions.
    virtual void Update() {}
    // Every fixed step (Clock::fixedStep game seconds), zero or more times a frame.
    virtual void FixedUpdate() {}
    // Every frame, after routines and tweens.
    virtual void LateUpdate() {}
    // The application gained (true) or lost (false) focus.
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    // The application was paused (true) or resumed (false).
    virtual void OnApplicationPause(bool paused) { (void)paused; }

    // Whether Update, FixedUpdate and LateUpdate are called (on from the start).
    // A behaviour with nothing to do most of the time (a map cell between
    // minings) turns them off while idle, so a grid of a million idle cells
    // costs nothing per frame. Start, application events and routines are not
    // affected.
    void SetFrameUpdates(bool on);
    bool FrameUpdates() const { return !frameUpdatesOff; }

    // Starts a routine owned by this behaviour; it runs at once up to its first
    // wait. On an object that is not active the routine is not started (a log
    // line says so) and the handle is empty.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    size_t RunningRoutineCount() const;
};

// The component as a Behaviour, or nullptr (cheaper than dynamic_cast).
inline Behaviour* AsBehaviour(Component& c) {
    return c.IsBehaviour() ? static_cast<Behaviour*>(&c) : nullptr;
}

namespace detail {

// True unless T provably inherits Base's own method: a method that T (or a
// class between) declares has a different member-pointer type; one that cannot
// be named from here (private) counts as overridden, the safe side.
#define PIXORA_OVERRIDES_FN(Name, Base, Method, PointerType)                                                 \
    template <class T> constexpr bool Name() {                                                               \
        if constexpr (requires { &T::Method; })                                                              \
            return !std::is_same_v<decltype(&T::Method), PointerType>;                                       \
        else                                                                                                 \
            return true;                                                                                     \
    }
PIXORA_OVERRIDES_FN(OverridesStart, Component, Start, void (Component::*)())
PIXORA_OVERRIDES_FN(OverridesUpdate, Behaviour, Update, void (Behaviour::*)())
PIXORA_OVERRIDES_FN(OverridesFixedUpdate, Behaviour, FixedUpdate, void (Behaviour::*)())
PIXORA_OVERRIDES_FN(OverridesLateUpdate, Behaviour, LateUpdate, void (Behaviour::*)())
PIXORA_OVERRIDES_FN(OverridesFocus, Behaviour, OnApplicationFocus, void (Behaviour::*)(bool))
PIXORA_OVERRIDES_FN(OverridesPause, Behaviour, OnApplicationPause, void (Behaviour::*)(bool))
#undef PIXORA_OVERRIDES_FN

template <class T> constexpr uint8_t CallbackMaskOf() {
    uint8_t mask = 0;
    if constexpr (OverridesStart<T>())
        mask |= CallbackStart;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        mask |= CallbackIsBehaviour;
        if constexpr (OverridesUpdate<T>())
            mask |= CallbackUpdate;
        if constexpr (OverridesFixedUpdate<T>())
            mask |= CallbackFixedUpdate;
        if constexpr (OverridesLateUpdate<T>())
            mask |= CallbackLateUpdate;
        if constexpr (OverridesFocus<T>() || OverridesPause<T>())
            mask |= CallbackApplicationEvents;
    }
    return mask;
}

} // namespace detail
} // namespace pixora
