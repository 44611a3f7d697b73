/*
 * Drives components through their callbacks by comparing what each should be doing with its live
 * flag. Refresh makes that comparison and calls Enable or Disable, or holds a wake-up back while a
 * build is open. Enable queues Start and puts behaviours on the callback lists; Disable only
 * clears the flag, so passes skip the stale entry until Compact drops it. The lists hold plain
 * pointers, so Compact has to run before a destroyed component's memory is freed.
 */
#include "engine/Lifecycle.h"

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

#include <algorithm>

namespace pixora {
namespace {

// The component's own enabled flag is left out on purpose of this test: a disabled component on an
// active object still gets Awake, just not OnEnable.
bool ShouldRun(const Component& c) {
    return !c.IsDestroyed() && c.Object().ActiveInHierarchy() && !c.Object().IsDestroyed();
}

} // namespace

void Lifecycle::EndBuild() {
    if (--buildDepth > 0)
        return;
    // A component woken here may build more (a template instantiated in
    // Awake); that build collects and flushes its own batch.
    // The two buffers trade places, so building many small templates in a
    // row (a grid of cells) reuses their storage instead of growing it anew.
    std::vector<Component*> batch = std::move(heldBack);
    heldBack = std::move(spareBatch);
    heldBack.clear();
    for (size_t i = 0; i < batch.size(); ++i) {
        // An earlier callback in the batch may have destroyed this one. A component held back
        // twice does no harm, as the second Refresh finds it awake and live.
        if (!batch[i]->destroyed)
            Refresh(*batch[i]);
    }
    batch.clear();
    // A nested build may have left its own buffer here; the larger of the two is kept.
    if (batch.capacity() > spareBatch.capacity())
        spareBatch = std::move(batch);
}

void Lifecycle::Refresh(Component& c) {
    if (!ShouldRun(c)) {
        if (c.live)
            Disable(c);
        return;
    }
    if (Building()) {
        // Only waking and enabling wait for the end of the build; a component that is already live
        // is disabled at once.
        if (!c.awoken || (c.enabled && !c.live))
            heldBack.push_back(&c);
        else if (!c.enabled && c.live)
            Disable(c);
        return;
    }
    if (!c.awoken) {
        // Set before the call, so a Refresh from inside Awake cannot run it twice. Awake may also
        // deactivate or destroy its object, hence the second ShouldRun.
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
    // Parents are refreshed before their children. The components are fetched anew at each step,
    // since a callback may add one.
    for (size_t i = 0; i < root.Components().size(); ++i)
        Refresh(*root.Components()[i]);
    auto children = root.BuiltChildren();
    for (size_t i = 0; i < children.size(); ++i)
        RefreshTree(*children[i]);
}

void Lifecycle::List(Behaviour& b, bool frameCallbacks, bool applicationEvents) {
    auto list = [&](uint8_t bit, std::vector<Behaviour*>& v) {
        // listedMask prevents double entries: a behaviour disabled and enabled again before
        // Compact still has its old entry, which simply counts again.
        if ((b.callbackMask & bit) && !(b.listedMask & bit)) {
            b.listedMask |= bit;
            v.push_back(&b);
        }
    };
    if (frameCallbacks) {
        list(CallbackUpdate, updates);
        list(CallbackFixedUpdate, fixedUpdates);
        list(CallbackLateUpdate, lateUpdates);
    }
    if (applicationEvents)
        list(CallbackApplicationEvents, appListeners);
}

void Lifecycle::Enable(Component& c) {
    c.live = true;
    uint8_t mask = c.callbackMask;
    if (auto* b = AsBehaviour(c))
        List(*b, !c.frameUpdatesOff, true);
    if (!c.started) {
        if (mask & CallbackStart) {
            if (!c.startQueued) {
                c.startQueued = true;
                starts.push_back(&c);
            }
        } else {
            // With no Start to wait for it counts as started now; otherwise RunList would skip its
            // frame callbacks forever.
            c.started = true;
        }
    }
    c.OnEnable();
}

void Lifecycle::Disable(Component& c) {
    c.live = false;
    compactPending = true;
    c.OnDisable();
}

void Lifecycle::SetFrameUpdates(Behaviour& b, bool on) {
    if (b.frameUpdatesOff == !on)
        return;
    b.frameUpdatesOff = !on;
    if (!on)
        compactPending = true; // the list entries stay, skipped, until then
    else if (b.live)
        List(b, true, false);
}

void Lifecycle::DestroyComponent(Component& c) {
    if (c.destroyed)
        return;
    // Marked first, so OnDisable can tell a destroy from a plain disable.
    c.destroyed = true;
    c.token.reset();
    // Needed even if the component was never live, because its pointer may still sit in heldBack.
    compactPending = true;
    if (c.live)
        Disable(c);
    if (auto* b = AsBehaviour(c))
        b->StopAllRoutines();
    // A component that never woke gets no OnDestroy.
    if (c.awoken)
        c.OnDestroy();
}

void Lifecycle::RunStarts() {
    // The size is read at each step, so components enabled by a Start get theirs in this same
    // pass.
    for (size_t i = 0; i < starts.size(); ++i) {
        Component* c = starts[i];
        // Cleared even when Start is skipped, so a component disabled in the meantime is queued
        // again by its next Enable.
        c->startQueued = false;
        if (c->live && !c->started) {
            c->started = true;
            c->Start();
        }
    }
    starts.clear();
}

template <class Fn> void Lifecycle::RunList(std::vector<Behaviour*>& list, bool frameCallback, Fn&& fn) {
    // Behaviours enabled during the pass wait for the next one.
    size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = list[i];
        if (b->live && (!frameCallback || (b->started && !b->frameUpdatesOff)))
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
    if (!compactPending)
        return;
    compactPending = false;
    auto compact = [](std::vector<Behaviour*>& list, uint8_t bit) {
        const bool frameList = bit != CallbackApplicationEvents;
        std::erase_if(list, [bit, frameList](Behaviour* b) {
            // A live behaviour with frame updates off leaves the three frame lists but keeps
            // receiving application events.
            if (b->live && !(frameList && b->frameUpdatesOff))
                return false;
            // Without clearing the bit, List would take the behaviour as still listed and never
            // add it back.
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
    // Held back components are usually not live yet, so only destroyed ones may be dropped here.
    std::erase_if(heldBack, [](Component* c) { return c->destroyed; });
}

// Empties the lists without touching listedMask or startQueued on the components, which would keep
// a surviving component from being listed again.
void Lifecycle::Clear() {
    compactPending = false;
    heldBack.clear();
    starts.clear();
    updates.clear();
    fixedUpdates.clear();
    lateUpdates.clear();
    appListeners.clear();
}

} // namespace pixora
