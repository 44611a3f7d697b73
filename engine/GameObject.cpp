/*
 * Implements the object tree: parent links, activation, destruction, component attachment and
 * children that are built on demand. Built children sit in one list, while lazy slots remember how
 * many built children come before them, so both share one sibling order. Removal leaves null holes
 * that CompactChildren closes before the list is read or extended, keeping slot positions and
 * child indices in step. Destruction marks a whole subtree at once but leaves the memory to the
 * engine's end-of-frame queue. Changes of activity and new components are passed on to the
 * engine's Lifecycle.
 */
#include "engine/GameObject.h"

#include "engine/BuildScope.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectPath.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/routines/RoutineRunner.h"
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>

namespace pixora {

GameObject::GameObject(std::string_view name) : name(name) {}

// Children may still contain null holes here, which delete ignores.
GameObject::~GameObject() {
    for (GameObject* child : children)
        delete child;
    for (Component* c : components)
        delete c;
}

GameObject* GameObject::Create(std::string_view name, GameObject* parent) {
    if (!parent)
        parent = &Engine::Current().Scenes().ActiveScene().Root();
    auto* object = new GameObject(name);
    parent->AddChild(object);
    // The flag is copied directly because a new object has no components to notify. Under a
    // destroyed parent the object is born destroyed and is deleted along with that parent.
    object->activeInHierarchy = parent->activeInHierarchy;
    if (parent->destroyed)
        object->MarkDestroyed();
    return object;
}

// The token is made on first request. Destruction resets it, which expires the weak pointers
// handed out; a destroyed object gives an empty one.
std::weak_ptr<const void> GameObject::AliveToken() const {
    if (destroyed)
        return {};
    if (!token)
        token = std::make_shared<char>();
    return token;
}

// Expires the outstanding tokens without destroying anything. A later AliveToken call on this
// object makes a fresh one.
void GameObject::DropReferences() {
    token.reset();
    for (Component* c : components)
        c->token.reset();
}

// Compares the built children with those that came from lazy slots. Two children and two built
// slots give true; one child added by other means makes it false. An object with no children also
// gives true.
bool GameObject::HoldsOnlyLazyParts() const {
    size_t parts = 0;
    for (const LazySlot& slot : lazy)
        parts += slot.Built() ? 1 : 0;
    return BuiltChildren().size() == parts;
}

void GameObject::SetActive(bool value) {
    if (destroyed || activeSelf == value)
        return;
    activeSelf = value;
    UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
    // An object without a parent can be active only if it is a scene root. If the result is
    // unchanged the walk stops, since descendants see this object only through this flag.
    bool now = !destroyed && activeSelf && (parent ? parent->activeInHierarchy : isSceneRoot);
    if (now == activeInHierarchy)
        return;
    activeInHierarchy = now;
    Lifecycle& lifecycle = Engine::Current().GetLifecycle();
    // Callbacks may add, destroy or move components and children: walk by index.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        if (!now) {
            // Routines stop before Refresh, so they are gone by the time the component's new state
            // is handled.
            if (auto* b = AsBehaviour(*c))
                b->StopAllRoutines();
        }
        lifecycle.Refresh(*c);
    }
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject* child = children[i];
        // A callback may have left a hole here or moved the child to another parent, whose own
        // state then applies.
        if (child && child->parent == this)
            child->UpdateActiveInHierarchy();
    }
}

// Destroy takes each child out of the tree at once: a copy of the list is
// walked, which keeps emptying a big parent linear.
void GameObject::DestroyChildren() {
    auto built = BuiltChildren();
    std::vector<GameObject*> children(built.begin(), built.end());
    for (GameObject* child : children)
        child->Destroy();
}

// Only the top object is queued. Its descendants stay linked below it and are deleted by its
// destructor, so queueing them too would free them twice.
void GameObject::Destroy() {
    if (destroyed)
        return;
    if (parent)
        parent->RemoveChild(this);
    parent = nullptr;
    MarkDestroyed();
    Engine::Current().QueueFree(this);
}

void GameObject::MarkDestroyed() {
    if (destroyed)
        return;
    // Set before any callback runs, so a Destroy or SetActive call from a callback returns at
    // once.
    destroyed = true;
    activeInHierarchy = false;
    token.reset();
    // The scene that keeps the templates alive may go first: parts not built
    // by now never will be.
    for (LazySlot& slot : lazy) {
        if (!slot.WasBuilt())
            slot.SetBuilt(nullptr);
    }
    // Objects never outlive their engine: it is there to run the callbacks.
    Lifecycle& lifecycle = Engine::Current().GetLifecycle();
    for (size_t i = 0; i < components.size(); ++i)
        lifecycle.DestroyComponent(*components[i]);
    for (size_t i = 0; i < children.size(); ++i) {
        if (GameObject* child = children[i])
            child->MarkDestroyed();
    }
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (destroyed)
        return;
    if (!newParent)
        newParent = &Engine::Current().Scenes().ActiveScene().Root();
    // The walk starts at newParent itself, so making an object its own parent is refused as well
    // as a cycle through a descendant.
    for (GameObject* p = newParent; p; p = p->parent) {
        if (p == this) {
            Log::Warning("SetParent: " + Path() + " cannot go under its own descendant");
            return;
        }
    }
    if (newParent == parent)
        return;
    // Read while the old parent is still linked, because the move below changes what the position
    // is relative to.
    Vector3 world = rect.Position();
    if (parent)
        parent->RemoveChild(this);
    newParent->AddChild(this);
    // A parent that lays out its children has placed this one in AddChild.
    if (worldPositionStays && !newParent->hasLayoutGroup)
        rect.SetPosition(world);
    // Moving under a destroyed parent destroys this object too. It is not queued separately, as it
    // is now in that parent's child list.
    if (newParent->destroyed)
        MarkDestroyed();
    else
        UpdateActiveInHierarchy();
}

Scene* GameObject::OwnerScene() const {
    if (destroyed)
        return nullptr;
    const GameObject* o = this;
    while (o->parent)
        o = o->parent;
    if (!o->isSceneRoot)
        return nullptr;
    // Only the loaded scene has a root marked as one.
    Scene& active = Engine::Current().Scenes().ActiveScene();
    return &active.Root() == o ? &active : nullptr;
}

void GameObject::AddChild(GameObject* child) {
    // Holes must be closed first, or the size used as the new child's index would count them.
    CompactChildren();
    child->parent = this;
    child->indexInParent = static_cast<uint32_t>(children.size());
    // Most objects have a few children: start with room for them in one allocation.
    children.push_back(child);
    // With a clean layout only the new last child needs placing. A dirty one is left alone, since
    // EnsureLayout will lay out the whole grid.
    if (hasLayoutGroup && !layoutDirty) {
        if (auto* grid = GetComponent<GridLayoutGroup>(); grid && !grid->VirtualCells())
            grid->Place(children.size() - 1);
    }
}

void GameObject::RemoveChild(GameObject* child) {
    size_t index = child->indexInParent;
    // The stored index is trusted only if that entry really is this child. Removing B from [A, B,
    // C] leaves [A, null, C], so C's index 2 stays right until compaction makes it 1.
    if (index >= children.size() || children[index] != child)
        return;
    // Leave a hole so removing many children (a grid rebuild) stays linear;
    // the vector is compacted the next time it is read.
    children[index] = nullptr;
    childrenHaveHoles = true;
    child->parent = nullptr;
    // A part that leaves its parent counts as gone: LazyChild then returns null for its slot and
    // does not build it again.
    for (LazySlot& slot : lazy) {
        if (slot.Built() == child)
            slot.SetBuilt(nullptr);
    }
    if (hasLayoutGroup) {
        // A grid of virtual cells places each child at its own cell: the
        // others keep their places.
        auto* grid = GetComponent<GridLayoutGroup>();
        if (grid && grid->VirtualCells())
            grid->ChildLeft(*child);
        else
            layoutDirty = true;
    }
}

void GameObject::CompactChildren() const {
    if (!childrenHaveHoles)
        return;
    childrenHaveHoles = false;
    // Unbuilt slots count built children before them; recount without the holes.
    auto* self = const_cast<GameObject*>(this);
    for (LazySlot& slot : self->lazy) {
        if (!slot.WasBuilt()) {
            // With [A, null, B] and a slot placed after 3 entries, the count gives 2, which is its
            // place in the compacted [A, B]. This must run before the holes are erased.
            auto end = children.begin() + std::min<size_t>(slot.BeforeBuilt(), children.size());
            slot.SetBeforeBuilt(static_cast<size_t>(
                std::count_if(children.begin(), end, [](GameObject* c) { return c != nullptr; })));
        }
    }
    children.EraseValue(nullptr);
    Reindex(0);
}

void GameObject::Reindex(size_t from) const {
    for (size_t i = from; i < children.size(); ++i)
        children[i]->indexInParent = static_cast<uint32_t>(i);
}

std::span<GameObject* const> GameObject::BuiltChildren() const {
    CompactChildren();
    return children.Span();
}

// Visits built children and unbuilt slots in sibling order until fn returns true. With children
// [A, B], slot S after 1 and slot T after 2, the order is A, S, B, T. Slot positions must not
// decrease along the list, because the scan stops at the first slot that lies too far on. fn must
// not change the child list; callers build a found slot after the walk.
template <class Fn> void GameObject::ForEachChildSlot(Fn&& fn) {
    CompactChildren();
    size_t nextSlot = 0;
    auto emitSlotsBefore = [&](size_t builtIndex) {
        for (; nextSlot < lazy.size(); ++nextSlot) {
            LazySlot& slot = lazy[nextSlot];
            if (slot.WasBuilt())
                continue;
            // False here means no slot is due yet, so the caller goes on to the next built child.
            if (slot.BeforeBuilt() > builtIndex)
                return false;
            if (fn(static_cast<GameObject*>(nullptr), &slot))
                return true;
        }
        return false;
    };
    for (size_t i = 0; i < children.size(); ++i) {
        if (emitSlotsBefore(i))
            return;
        if (fn(children[i], static_cast<LazySlot*>(nullptr)))
            return;
    }
    // Emits the slots that follow the last built child; SIZE_MAX lets any position pass.
    emitSlotsBefore(SIZE_MAX);
}

size_t GameObject::ChildCount() const {
    CompactChildren();
    size_t unbuilt = std::count_if(lazy.begin(), lazy.end(), [](const LazySlot& s) { return !s.WasBuilt(); });
    return children.size() + unbuilt;
}

GameObject* GameObject::Child(size_t index) {
    GameObject* found = nullptr;
    LazySlot* foundSlot = nullptr;
    size_t at = 0;
    ForEachChildSlot([&](GameObject* child, LazySlot* slot) {
        if (at++ != index)
            return false;
        found = child;
        foundSlot = slot;
        return true;
    });
    // Building waits until the walk has ended, because BuildLazy inserts into the list being
    // walked.
    return foundSlot ? BuildLazy(*foundSlot) : found;
}

size_t GameObject::SiblingIndex() const {
    if (!parent)
        return 0;
    size_t at = 0;
    size_t result = 0;
    // Unbuilt slots count too, so the result fits the numbering of Child.
    parent->ForEachChildSlot([&](GameObject* child, LazySlot*) {
        if (child == this) {
            result = at;
            return true;
        }
        ++at;
        return false;
    });
    return result;
}

void GameObject::SetSiblingIndex(size_t index) {
    if (!parent || destroyed)
        return;
    GameObject* p = parent;
    // Building the hidden parts first makes list positions equal sibling indices, so the target
    // index needs no translation.
    p->BuildAllLazy();
    p->CompactChildren();
    auto& list = p->children;
    index = std::min(index, list.size() - 1);
    auto it = list.begin() + indexInParent;
    auto target = list.begin() + static_cast<std::ptrdiff_t>(index);
    // Rotation shifts just the entries between the two places. In [A, B, C, D], moving A to 2
    // gives [B, C, A, D], and moving D to 1 gives [A, D, B, C].
    if (it < target)
        std::rotate(it, it + 1, target + 1);
    else if (target < it)
        std::rotate(target, it, it + 1);
    p->Reindex(0);
    if (p->hasLayoutGroup)
        p->layoutDirty = true;
}

void GameObject::SetAsLastSibling() {
    if (parent)
        SetSiblingIndex(SIZE_MAX);
}

GameObject* GameObject::FindChild(std::string_view childName) {
    GameObject* found = nullptr;
    LazySlot* foundSlot = nullptr;
    ForEachChildSlot([&](GameObject* child, LazySlot* slot) {
        // An unbuilt part is matched by its template's name, so only the part that is found gets
        // built.
        if (child ? child->name == childName : slot->part->Name() == childName) {
            found = child;
            foundSlot = slot;
            return true;
        }
        return false;
    });
    return foundSlot ? BuildLazy(*foundSlot) : found;
}

GameObject* GameObject::Find(std::string_view path) {
    return ObjectPath::Find(*this, path);
}

// Direct children win over deeper ones. The search then goes depth first through built children;
// unbuilt parts are matched by name at each level but not searched inside.
GameObject* GameObject::FindDescendant(std::string_view objectName) {
    if (GameObject* direct = FindChild(objectName))
        return direct;
    CompactChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        if (GameObject* found = children[i]->FindDescendant(objectName))
            return found;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    return ObjectPath::Of(*this);
}

void GameObject::AttachComponent(Component* component, uint8_t callbackMask,
                                 const std::type_info* singletonType) {
    component->owner = this;
    component->callbackMask = callbackMask;
    components.push_back(component);
    // The component stays listed so that it is freed with the object, but it gets neither
    // OnAttached nor a Refresh.
    if (destroyed) {
        component->destroyed = true;
        return;
    }
    component->OnAttached();
    if (singletonType) {
        // Outside the active scene's tree there is no owner scene, so no singleton is registered
        // or rejected.
        if (Scene* s = OwnerScene()) {
            Component* existing = s->RegisteredSingleton(*singletonType);
            if (existing && existing != component) {
                // A second manager of a scene-wide kind removes its own object.
                Destroy();
                return;
            }
            s->RegisterSingleton(*singletonType, component);
        }
    }
    Engine::Current().GetLifecycle().Refresh(*component);
}

uint16_t GameObject::AddLazyChild(std::shared_ptr<const Template> part) {
    CompactChildren();
    LazySlot slot;
    Scene* owner = destroyed ? nullptr : OwnerScene();
    if (owner && part) {
        // The slot holds a raw pointer; KeepTemplate hands the shared ownership to the scene,
        // which must outlast any later build.
        slot.part = part.get();
        slot.SetBeforeBuilt(children.size());
        owner->KeepTemplate(std::move(part));
    } else {
        slot.SetBuilt(nullptr); // nothing to build: reads as a part that is gone
    }
    // Templates declare their hidden parts in a row: grow in few steps.
    if (lazy.capacity() == 0)
        lazy.reserve(8);
    lazy.push_back(std::move(slot));
    // The returned index is the handle LazyChild takes, so slots must keep their places in this
    // list.
    return static_cast<uint16_t>(lazy.size() - 1);
}

GameObject* GameObject::LazyChild(uint16_t slot) {
    if (slot >= lazy.size() || destroyed)
        return nullptr;
    LazySlot& s = lazy[slot];
    return s.WasBuilt() ? s.Built() : BuildLazy(s);
}

GameObject* GameObject::BuildLazy(LazySlot& slot) {
    if (slot.WasBuilt())
        return slot.Built();
    CompactChildren();
    // Taken before the slot is marked as built, while it still holds its position.
    size_t at = std::min<size_t>(slot.BeforeBuilt(), children.size());
    // Marking the slot now makes a repeated request during the build return at once and not create
    // a second object.
    slot.SetBuilt(nullptr);
    // Later unbuilt slots sit after the new child now.
    for (size_t i = static_cast<size_t>(&slot - lazy.data()) + 1; i < lazy.size(); ++i) {
        // With children [A] and slots S and T both after 1, building S gives [A, S], so T moves to
        // 2 and stays behind S.
        if (!lazy[i].WasBuilt())
            lazy[i].SetBeforeBuilt(lazy[i].BeforeBuilt() + size_t{1});
    }
    auto* object = new GameObject(slot.part->Name());
    object->parent = this;
    object->activeSelf = false; // a lazy part is hidden until shown
    children.Insert(at, object);
    Reindex(at);
    if (hasLayoutGroup)
        layoutDirty = true;
    // Stored before BuildInto runs, so code called from the build can already get the object
    // through its slot.
    slot.SetBuilt(object);
    {
        BuildScope scope;
        slot.part->BuildInto(*object);
        // Set again so the part ends up hidden whatever the template did to these flags.
        object->activeSelf = false;
        object->activeInHierarchy = false;
    }
    return object;
}

void GameObject::BuildAllLazy() {
    for (LazySlot& slot : lazy)
        BuildLazy(slot);
}

void GameObject::EnsureLayout() {
    if (!layoutDirty || !hasLayoutGroup)
        return;
    // Cleared before Relayout, so a change made while laying out marks the grid dirty again and is
    // not lost.
    layoutDirty = false;
    if (auto* grid = GetComponent<GridLayoutGroup>())
        grid->Relayout();
}

} // namespace pixora
