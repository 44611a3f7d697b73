/*
 * Starts moves in the engine's TweenRunner and steers them through handles that hold nothing but
 * an id. Each call looks the entry up again, so a handle may outlive its tween: the setters and
 * Kill then do nothing, and IsActive is false. Starting a move, in contrast, needs a current
 * engine.
 */
#include "engine/tween/Tween.h"

#include "engine/Engine.h"
#include "engine/tween/TweenRunner.h"

namespace pixora {
namespace {

TweenRunner::Entry* Find(uint64_t id) {
    // Id 0 belongs to a default-constructed handle. Existence is tested first, so handles can
    // still be used when there is no engine.
    return Engine::Exists() && id ? Engine::Current().Tweens().Find(id) : nullptr;
}

} // namespace

Tween Tween::MovePosition(GameObject& target, float x, float y, double duration, Ease ease) {
    return Engine::Current().Tweens().Add(target, TweenRunner::Property::Position, {x, y}, duration, ease);
}

Tween Tween::MoveLocalPosition(GameObject& target, float x, float y, double duration, Ease ease) {
    return Engine::Current().Tweens().Add(target, TweenRunner::Property::LocalPosition, {x, y}, duration,
                                          ease);
}

Tween Tween::MoveAnchoredPosition(GameObject& target, float x, float y, double duration, Ease ease) {
    return Engine::Current().Tweens().Add(target, TweenRunner::Property::AnchoredPosition, {x, y}, duration,
                                          ease);
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto* e = Find(id))
        e->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::SetEase(Ease value) {
    if (auto* e = Find(id))
        e->ease = value;
    return *this;
}

Tween& Tween::SetDelay(double seconds) {
    if (auto* e = Find(id))
        e->delay = seconds;
    return *this;
}

void Tween::Kill(bool complete) {
    if (auto* e = Find(id))
        Engine::Current().Tweens().Finish(*e, complete);
}

bool Tween::IsActive() const {
    auto* e = Find(id);
    // An entry can be marked done while the runner still finds it, so both are checked.
    return e && !e->done;
}

} // namespace pixora
