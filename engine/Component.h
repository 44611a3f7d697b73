#pragma once

#include <cstdint>
#include <memory>

namespace pixora {

class GameObject;
class RectTransform;

// Bits of Component::callbackMask.
enum CallbackBit : uint8_t {
    CallbackStart = 1,
    CallbackUpdate = 2,
    CallbackFixedUpdate = 4,
    CallbackLateUpdate = 8,
    CallbackApplicationEvents = 16,
    CallbackIsBehaviour = 32, // not a callback: saves a dynamic_cast on hot paths
};

// Something attached to a GameObject: a behaviour (game code) or a widget.
// Components are made with GameObject::AddComponent and live until the object
// (or the component) is destroyed. The lifecycle methods are public so the
// engine can tell at AddComponent which ones a type overrides; only the engine
// calls them.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& Object() const { return *owner; }
    RectTransform& Transform() const;

    // The component's own switch; it runs only while enabled and its object is
    // active in the hierarchy.
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const { return live; }
    bool IsDestroyed() const { return destroyed; }

    // Removes this component: OnDisable/OnDestroy run now, memory is freed at
    // the end of the frame.
    void Destroy();

    // Expires the moment this component or its object is destroyed.
    std::weak_ptr<const void> AliveToken() const;

    template <class T> T* GetComponent() const;
    // True for behaviours (game logic); widgets are plain components.
    bool IsBehaviour() const { return callbackMask & CallbackIsBehaviour; }

    // Lifecycle, in the order the engine calls it.
    // Once, when the object is first active (after a template or scene build completes).
    virtual void Awake() {}
    // Each time the component becomes active and enabled.
    virtual void OnEnable() {}
    // Once, before the first fixed step or frame update after the first OnEnable.
    virtual void Start() {}
    // Each time it stops being active and enabled (also before OnDestroy).
    virtual void OnDisable() {}
    // Once, when destroyed (directly, with its object, or with its scene).
    virtual void OnDestroy() {}

protected:
    // Right after the component joins its object, before any lifecycle call;
    // for widgets that change how the object behaves (layout groups).
    virtual void OnAttached() {}

private:
    friend class Behaviour;
    friend class GameObject;
    friend class Lifecycle;
    friend class RoutineRunner;

    GameObject* owner = nullptr;
    mutable std::shared_ptr<char> token;
    uint8_t callbackMask = 0; // which per-frame callbacks the concrete type overrides
    uint8_t listedMask = 0;   // which engine callback lists hold this component
    bool enabled = true;
    bool awoken = false;
    bool live = false; // OnEnable ran and OnDisable did not yet
    bool started = false;
    bool startQueued = false;
    bool destroyed = false;
    bool frameUpdatesOff = false; // see Behaviour::SetFrameUpdates
    // Routines of this behaviour not yet ended; sticks at the top once reached
    // (then every stop looks). 16 bits keep widgets from growing.
    uint16_t liveRoutines = 0;
};

} // namespace pixora
