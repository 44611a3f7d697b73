#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixora {

class Behaviour;
class Component;
class GameObject;

// The engine's bookkeeping of component lifecycles: which components get
// Start, Update, FixedUpdate, LateUpdate and application events, and the
// Awake/OnEnable calls held back while a template or scene is being built.
// Lists are walked by index and compacted only between passes, so a callback
// may create, enable, disable or destroy anything.
class Lifecycle {
public:
    // Held back Awake/OnEnable calls run when the outermost build scope ends.
    void BeginBuild() { ++buildDepth; }
    void EndBuild();
    bool Building() const { return buildDepth > 0; }

    // Brings a component in line with its object's state: wakes and enables it
    // when it should run, disables it when it should not.
    void Refresh(Component& c);
    // Refresh for every component in a subtree (after SetActive/SetParent).
    void RefreshTree(GameObject& root);
    // OnDisable (if running) then OnDestroy.
    void DestroyComponent(Component& c);
    // Turns a behaviour's per-frame callbacks on or off (Behaviour::SetFrameUpdates).
    void SetFrameUpdates(Behaviour& b, bool on);

    void RunStarts();
    void RunUpdates();
    void RunFixedUpdates();
    void RunLateUpdates();
    void SendFocus(bool hasFocus);
    void SendPause(bool paused);
    // Drops list entries of components that stopped running (before freeing);
    // a frame in which none stopped costs nothing.
    void Compact();
    void Clear();
    // Entries on the per-frame and application-event lists: what each frame
    // walks, and what each focus or pause change calls.
    size_t ListedEntries() const {
        return updates.size() + fixedUpdates.size() + lateUpdates.size() + appListeners.size();
    }

private:
    void Enable(Component& c);
    void Disable(Component& c);
    // Puts a live behaviour on the lists of the callbacks it overrides.
    void List(Behaviour& b, bool frameCallbacks, bool applicationEvents);
    // frameCallback: only behaviours whose Start has run and whose frame
    // updates are on (Update, FixedUpdate, LateUpdate).
    template <class Fn> void RunList(std::vector<Behaviour*>& list, bool frameCallback, Fn&& fn);

    int buildDepth = 0;
    bool compactPending = false; // something stopped running since the last Compact
    std::vector<Component*> heldBack;
    std::vector<Component*> spareBatch; // storage for the next heldBack
    std::vector<Component*> starts;
    std::vector<Behaviour*> updates;
    std::vector<Behaviour*> fixedUpdates;
    std::vector<Behaviour*> lateUpdates;
    std::vector<Behaviour*> appListeners;
};

} // namespace pixora
