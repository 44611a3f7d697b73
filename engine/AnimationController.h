#pragma once

#include "engine/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// Plays named animation states. The states and their lengths are declared by
// the template; what a state looks like is up to the renderer, which reads the
// current state and its normalised time. Disabling the component freezes it.
class AnimationController : public Component {
public:
    struct State {
        std::string name;    // full name, e.g. "Base Layer.StandartLegsAnim1"
        double length = 1.0; // seconds
        bool loop = false;
    };

    void AddState(State state);
    // The state that plays when the component is enabled, if any.
    void SetDefaultState(std::string_view name) { defaultState = name; }

    // Starts a state from its beginning; an unknown name logs a line and
    // changes nothing. A short name matches a full name's last part.
    void Play(std::string_view stateName);
    // Stops playback; the current state is kept.
    void StopPlayback();

    // True while a state plays and (unless it loops) has not reached its end.
    bool IsPlaying() const;
    const std::string& CurrentState() const;
    // Seconds into the current state (0 when stopped).
    double StateTime() const;
    // StateTime / length; grows past 1 for looping states.
    double NormalizedTime() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    const State* FindState(std::string_view name) const;

    std::vector<State> states;
    std::string defaultState;
    int current = -1;
    bool playing = false;
    double startTime = 0.0; // game time when the state started (adjusted over pauses)
    double frozenAt = -1.0; // game time when disabled, or -1
};

} // namespace pixora
