/*
 * Turns enable and destroy requests into lifecycle calls, each acting only on a real change of
 * state.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace pixora {

Component::~Component() = default;

RectTransform& Component::Transform() const {
    return owner->Transform();
}

void Component::SetEnabled(bool value) {
    if (enabled == value)
        return;
    // A destroyed component still records the flag, but the lifecycle is not told.
    enabled = value;
    if (!destroyed)
        Engine::Current().GetLifecycle().Refresh(*this);
}

void Component::Destroy() {
    if (destroyed)
        return;
    Engine::Current().GetLifecycle().DestroyComponent(*this);
    Engine::Current().QueueFree(this);
}

std::weak_ptr<const void> Component::AliveToken() const {
    if (destroyed)
        return {};
    // Made on first request, so a component nobody watches allocates no token.
    if (!token)
        token = std::make_shared<char>();
    return token;
}

} // namespace pixora
