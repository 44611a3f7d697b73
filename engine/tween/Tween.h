#pragma once

#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace pixora {

class GameObject;
class TweenRunner;

// A handle to a running move. Start one with the Move* functions; the value is
// eased from where the target is when the tween first steps (the next tween
// pass) to the end value over the duration in game seconds, stepped by the
// frame delta. It lands exactly on the end value, then calls its completion
// once. A tween whose target is destroyed ends silently.
class Tween {
public:
    static constexpr Ease defaultEase = Ease::OutQuad;

    Tween() = default;

    // Moves the target's world position.
    static Tween MovePosition(GameObject& target, float x, float y, double duration, Ease ease = defaultEase);
    // Moves the target's local position (in its parent's space).
    static Tween MoveLocalPosition(GameObject& target, float x, float y, double duration,
                                   Ease ease = defaultEase);
    // Moves the target's anchored position.
    static Tween MoveAnchoredPosition(GameObject& target, float x, float y, double duration,
                                      Ease ease = defaultEase);

    // Called once when the tween reaches its end (not when killed).
    Tween& OnComplete(std::function<void()> fn);
    Tween& SetEase(Ease ease);
    // Delay in game seconds before the tween starts moving.
    Tween& SetDelay(double seconds);
    // Stops the tween where it is, optionally jumping to the end (then the
    // completion runs).
    void Kill(bool complete = false);
    bool IsActive() const;

private:
    friend class TweenRunner;
    explicit Tween(uint64_t id) : id(id) {}
    uint64_t id = 0;
};

} // namespace pixora
