#pragma once

#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/SmallPointerVector.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace pixora {

class Scene;
class Template;

// A node of the object tree: a name, an active flag, a parent, children in
// sibling order (later siblings draw on top), a rect transform and components.
//
// Destroy is immediate in effect (the subtree leaves the tree, routines stop,
// no lookup finds it, Refs read empty) and the memory is freed at the end of
// the frame, so code still on the stack stays safe.
//
// Lazy parts: a child can be declared by a template without being built
// (AddLazyChild). It is built the first time anything reaches it (Child(i),
// FindChild, Find, a LazyRef) and is inactive until shown, so what a player or
// a test observes is the same as if it had existed from the start.
class GameObject {
public:
    // Creates an object under parent; with no parent it goes under the root of
    // the active scene.
    static GameObject* Create(std::string_view name, GameObject* parent = nullptr);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return name; }
    void SetName(std::string_view value) { name = value; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);
    // Shows or hides the object a scene reference points at, if it is still there.
    static void SetShown(const Ref<GameObject>& object, bool shown) {
        if (GameObject* o = object.Get())
            o->SetActive(shown);
    }

    bool IsDestroyed() const { return destroyed; }
    // Destroys this object and its subtree (see the class comment).
    void Destroy();
    // Destroys every child that exists now (lazy parts never built stay so).
    void DestroyChildren();
    // Expires the moment this object is destroyed (or its scene unloaded).
    std::weak_ptr<const void> AliveToken() const;
    // Gives the object a new identity for a pool that reuses it: every Ref to
    // it or to one of its components reads empty from now on and continuations
    // bound to their alive tokens do not run, as if it had been destroyed;
    // the object itself stays as it is.
    void DropReferences();

    GameObject* Parent() const { return parent; }
    // Moves this object under newParent (nullptr: the active scene's root) as its
    // last child. With worldPositionStays the world position is kept, unless
    // the new parent lays out its children (a grid), which places it.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    // The scene this object belongs to (nullptr once destroyed).
    Scene* OwnerScene() const;

    // Children, lazy parts included.
    size_t ChildCount() const;
    // The child at a sibling index; a lazy part is built on the way.
    GameObject* Child(size_t index);
    // Children that exist right now, in sibling order, without building lazy
    // parts (those are hidden anyway). For renderers and hit tests.
    std::span<GameObject* const> BuiltChildren() const;
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // The first direct child with this name (lazy parts are built when matched).
    GameObject* FindChild(std::string_view childName);
    // A path of child names below this object: "TopBar/UserName".
    GameObject* Find(std::string_view path);
    // The first object with this name in the subtree, depth first, this one excluded.
    GameObject* FindDescendant(std::string_view objectName);
    // Names from the scene root down to this object, joined by "/".
    std::string Path() const;

    RectTransform& Transform() { return rect; }
    const RectTransform& Transform() const { return rect; }

    // Adds a component of type T. Its Awake and OnEnable run now when the object
    // is active, or when the enclosing template or scene build finishes.
    template <class T, class... Args> T* AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    // Searches this object and its built descendants, depth first.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    std::span<Component* const> Components() const { return components.Span(); }

    // Declares a lazy part: a child built from part the first time it is reached.
    // Returns the slot number a LazyRef uses. The scene keeps the template alive.
    uint16_t AddLazyChild(std::shared_ptr<const Template> part);
    // Room for count more lazy parts in one allocation (a template that
    // declares many parts calls it first).
    void ReserveLazyChildren(size_t count) { lazy.reserve(lazy.size() + count); }
    // The part in a lazy slot, built now if needed; nullptr for an unknown slot
    // or a part that was destroyed.
    GameObject* LazyChild(uint16_t slot);
    bool IsLazyChildBuilt(uint16_t slot) const { return slot < lazy.size() && lazy[slot].WasBuilt(); }
    // Whether every child that exists is one of this object's lazy parts
    // (nothing else was built or moved under it).
    bool HoldsOnlyLazyParts() const;

    // Whether some child of this object lays out its siblings (a grid); the
    // layout is brought up to date before positions are read.
    void EnsureLayout();

private:
    friend class Engine;
    friend class GridLayoutGroup;
    friend class Lifecycle;
    friend class Scene;
    friend class Template;

    // One word of state besides the template, so a cell's slots stay small:
    // not built yet: (children vector entries that precede it << 1) | 1;
    // built: the part while it is still this object's child; 0: built once
    // and gone since (destroyed or moved away), and a part that left stays gone.
    // The template is kept alive by the scene (Scene::KeepTemplate), which
    // outlives every object that can still build it: no reference count per slot.
    struct LazySlot {
        const Template* part = nullptr;
        uintptr_t state = 1;

        bool WasBuilt() const { return (state & 1) == 0; }
        GameObject* Built() const { return WasBuilt() ? reinterpret_cast<GameObject*>(state) : nullptr; }
        void SetBuilt(GameObject* object) { state = reinterpret_cast<uintptr_t>(object); }
        uint32_t BeforeBuilt() const { return static_cast<uint32_t>(state >> 1); }
        void SetBeforeBuilt(size_t entries) { state = (static_cast<uintptr_t>(entries) << 1) | 1; }
    };

    explicit GameObject(std::string_view name);

    void AttachComponent(Component* component, uint8_t callbackMask, const std::type_info* singletonType);
    void AddChild(GameObject* child);
    void RemoveChild(GameObject* child);
    void CompactChildren() const;
    GameObject* BuildLazy(LazySlot& slot);
    void BuildAllLazy();
    void UpdateActiveInHierarchy();
    void MarkDestroyed();
    void Reindex(size_t from) const;
    // Calls fn(child, slot) for each child in sibling order: a built child with
    // slot == nullptr, or an unbuilt lazy part with child == nullptr. Stops
    // when fn returns true.
    template <class Fn> void ForEachChildSlot(Fn&& fn);

    std::string name;
    GameObject* parent = nullptr;
    mutable SmallPointerVector<GameObject, 1> children;
    SmallPointerVector<Component, 2> components; // most objects have one or two
    std::vector<LazySlot> lazy;
    mutable std::shared_ptr<char> token;
    RectTransform rect{*this};
    mutable uint32_t indexInParent = 0; // position in the parent's children vector
    bool activeSelf = true;
    bool activeInHierarchy = false;
    bool destroyed = false;
    mutable bool childrenHaveHoles = false; // destroyed children not yet dropped from the vector
    bool layoutDirty = false;
    bool hasLayoutGroup = false;
    bool isSceneRoot = false; // the root of the loaded scene (cleared when it unloads)
};

template <class T, class... Args> T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    T* component = new T(std::forward<Args>(args)...);
    const std::type_info* singletonType = nullptr;
    if constexpr (requires { T::isSceneSingleton; })
        singletonType = &typeid(T);
    AttachComponent(component, detail::CallbackMaskOf<T>(), singletonType);
    return component;
}

template <class T> T* GameObject::GetComponent() const {
    for (Component* c : components) {
        if (c->IsDestroyed())
            continue;
        if (auto* t = dynamic_cast<T*>(c))
            return t;
    }
    return nullptr;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy)
        return nullptr;
    if (T* t = GetComponent<T>())
        return t;
    for (GameObject* child : BuiltChildren()) {
        if (T* t = child->GetComponentInChildren<T>(includeInactive))
            return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy)
        return;
    for (Component* c : components) {
        if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed())
            out.push_back(t);
    }
    for (GameObject* child : BuiltChildren())
        child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent) {
        if (T* t = o->GetComponent<T>())
            return t;
    }
    return nullptr;
}

template <class T> T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

} // namespace pixora
