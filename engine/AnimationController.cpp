/*
 * Tracks the current animation state and its progress from clock times alone, without a per-frame
 * update. Play records a start time and StateTime measures from it, which IsPlaying and
 * NormalizedTime build on. Disabling freezes that time, and enabling moves the start forward by
 * the length of the pause.
 */
#include "engine/AnimationController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace pixora {
namespace {

double Now() {
    return Engine::Current().GetClock().Time();
}

// Game time is a sum of frame deltas; a state due to end within this margin has ended.
constexpr double timeEpsilon = 1e-6;

} // namespace

void AnimationController::AddState(State state) {
    states.push_back(std::move(state));
}

const AnimationController::State* AnimationController::FindState(std::string_view name) const {
    for (const State& s : states) {
        if (s.name == name)
            return &s;
    }
    // Exact names come first, so "Run" finds "Base.Run" only when no state is called "Run". Among
    // equal matches the one added first wins.
    for (const State& s : states) {
        size_t dot = s.name.rfind('.');
        if (dot != std::string::npos && std::string_view(s.name).substr(dot + 1) == name)
            return &s;
    }
    return nullptr;
}

void AnimationController::Play(std::string_view stateName) {
    const State* s = FindState(stateName);
    if (!s) {
        Log::Warning("Animation: " + Object().Path() + " has no state \"" + std::string(stateName) + "\"");
        return;
    }
    // An index stays valid when AddState grows the vector; a pointer might not.
    current = static_cast<int>(s - states.data());
    playing = true;
    startTime = Now();
    // Played while disabled, the state is held at time 0 until OnEnable. A negative value means
    // not frozen.
    frozenAt = Enabled() ? -1.0 : startTime;
}

// current is kept, so CurrentState still names the stopped state while StateTime returns 0.
void AnimationController::StopPlayback() {
    playing = false;
}

double AnimationController::StateTime() const {
    if (current < 0 || !playing)
        return 0.0;
    double now = frozenAt >= 0 ? frozenAt : Now();
    return now - startTime;
}

bool AnimationController::IsPlaying() const {
    if (current < 0 || !playing)
        return false;
    const State& s = states[static_cast<size_t>(current)];
    return s.loop || StateTime() + timeEpsilon < s.length;
}

const std::string& AnimationController::CurrentState() const {
    static const std::string none;
    return current < 0 ? none : states[static_cast<size_t>(current)].name;
}

double AnimationController::NormalizedTime() const {
    if (current < 0)
        return 0.0;
    double length = states[static_cast<size_t>(current)].length;
    // Not wrapped or capped: 3 s into a looping 2 s state gives 1.5.
    return length > 0 ? StateTime() / length : 0.0;
}

// Started at 10, frozen at 12 and enabled at 20, the start moves to 18 and the state time is still
// 2.
void AnimationController::OnEnable() {
    if (frozenAt >= 0) {
        // Resume where it was frozen.
        startTime += Now() - frozenAt;
        frozenAt = -1.0;
    }
    if (!playing && !defaultState.empty())
        Play(defaultState);
}

void AnimationController::OnDisable() {
    frozenAt = Now();
}

} // namespace pixora
