#include "engine/Lifecycle.h"

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

#include <algorithm>

namespace pixora {
namespace {

bool ShouldRun(const Component& c) {
    return !c.IsDestroyed() && c.Object().ActiveInHierarchy() && !c.Object().IsDestroyed();
}

} // namespace

void Lifecycle::EndBuild() {
    if (--buildDepth > 0)
        return;
    // A component woken here may build more (a template instantiated in
    // Awake); that build collects and flushes its own batch.
    std::vector<Component*> batch = std::move(heldBack);
    heldBack.clear();
    for (Component* c : batch) {
        if (!c->destroyed)
            Refresh(*c);
    }
}

void Lifecycle::Refresh(Component& c) {
    if (!ShouldRun(c)) {
        if (c.live)
            Disable(c);
        return;
    }
    if (Building()) {
        if (!c.awoken || (c.enabled && !c.live))
            heldBack.push_back(&c);
        else if (!c.enabled && c.live)
            Disable(c);
        return;
    }
    if (!c.awoken) {
        c.awoken = true;
        c.Awake();
        if (!ShouldRun(c))
            return;
    }
    if (c.enabled && !c.live)
        Enable(c);
    else if (!c.enabled && c.live)
        Disable(c);
}

void Lifecycle::RefreshTree(GameObject& root) {
    for (size_t i = 0; i < root.Components().size(); ++i)
        Refresh(*root.Components()[i]);
    auto children = root.BuiltChildren();
    for (size_t i = 0; i < children.size(); ++i)
        RefreshTree(*children[i]);
}

void Lifecycle::Enable(Component& c) {
    c.live = true;
    uint8_t mask = c.callbackMask;
    if (auto* b = AsBehaviour(c)) {
        auto list = [&](uint8_t bit, std::vector<Behaviour*>& v) {
            if ((mask & bit) && !(c.listedMask & bit)) {
                c.listedMask |= bit;
                v.push_back(b);
            }
        };
        list(CallbackUpdate, updates);
        list(CallbackFixedUpdate, fixedUpdates);
        list(CallbackLateUpdate, lateUpdates);
        list(CallbackApplicationEvents, appListeners);
    }
    if (!c.started) {
        if (mask & CallbackStart) {
            if (!c.startQueued) {
                c.startQueued = true;
                starts.push_back(&c);
            }
        } else {
            c.started = true;
        }
    }
    c.OnEnable();
}

void Lifecycle::Disable(Component& c) {
    c.live = false;
    c.OnDisable();
}

void Lifecycle::DestroyComponent(Component& c) {
    if (c.destroyed)
        return;
    // Marked first, so OnDisable can tell a destroy from a plain disable.
    c.destroyed = true;
    c.token.reset();
    if (c.live)
        Disable(c);
    if (auto* b = AsBehaviour(c))
        b->StopAllRoutines();
    if (c.awoken)
        c.OnDestroy();
}

void Lifecycle::RunStarts() {
    for (size_t i = 0; i < starts.size(); ++i) {
        Component* c = starts[i];
        c->startQueued = false;
        if (c->live && !c->started) {
            c->started = true;
            c->Start();
        }
    }
    starts.clear();
}

template <class Fn> void Lifecycle::RunList(std::vector<Behaviour*>& list, bool afterStart, Fn&& fn) {
    // Behaviours enabled during the pass wait for the next one.
    size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = list[i];
        if (b->live && (b->started || !afterStart))
            fn(*b);
    }
}

void Lifecycle::RunUpdates() {
    RunList(updates, true, [](Behaviour& b) { b.Update(); });
}

void Lifecycle::RunFixedUpdates() {
    RunList(fixedUpdates, true, [](Behaviour& b) { b.FixedUpdate(); });
}

void Lifecycle::RunLateUpdates() {
    RunList(lateUpdates, true, [](Behaviour& b) { b.LateUpdate(); });
}

void Lifecycle::SendFocus(bool hasFocus) {
    RunList(appListeners, false, [&](Behaviour& b) { b.OnApplicationFocus(hasFocus); });
}

void Lifecycle::SendPause(bool paused) {
    RunList(appListeners, false, [&](Behaviour& b) { b.OnApplicationPause(paused); });
}

void Lifecycle::Compact() {
    auto compact = [](std::vector<Behaviour*>& list, uint8_t bit) {
        std::erase_if(list, [bit](Behaviour* b) {
            if (b->live)
                return false;
            b->listedMask &= static_cast<uint8_t>(~bit);
            return true;
        });
    };
    compact(updates, CallbackUpdate);
    compact(fixedUpdates, CallbackFixedUpdate);
    compact(lateUpdates, CallbackLateUpdate);
    compact(appListeners, CallbackApplicationEvents);
    std::erase_if(starts, [](Component* c) {
        if (c->live)
            return false;
        c->startQueued = false;
        return true;
    });
    std::erase_if(heldBack, [](Component* c) { return c->destroyed; });
}

void Lifecycle::Clear() {
    heldBack.clear();
    starts.clear();
    updates.clear();
    fixedUpdates.clear();
    lateUpdates.clear();
    appListeners.clear();
}

} // namespace pixora
