#pragma once

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <string>
#include <typeindex>

namespace pixora {

namespace detail {
// "pixora::WebSystem" -> "WebSystem".
std::string ShortTypeName(const std::type_info& type);
Component* FindOrCreateSingleton(const std::type_info& type, Component* (*create)(GameObject&),
                                 Component* (*find)());
} // namespace detail

// A manager reached by the whole scene. The first instance created registers
// itself; an instance created while another is registered destroys its own
// object at creation (before its Awake); Instance() with none registered looks
// for an active instance among the loaded objects and, when there is none,
// creates a new object named after the class with the manager on it.
// Registrations are per scene and end with it.
//
//   class WebSystem : public SceneSingleton<WebSystem> { ... };
//   WebSystem::Instance()->GetAllData();
template <class T> class SceneSingleton : public Behaviour {
public:
    static constexpr bool isSceneSingleton = true;

    static T* Instance() {
        return static_cast<T*>(detail::FindOrCreateSingleton(
            typeid(T), [](GameObject& o) -> Component* { return o.AddComponent<T>(); },
            []() -> Component* { return FindLoaded(); }));
    }
    // The registered instance without finding or creating one.
    static T* Existing();

private:
    static Component* FindLoaded();
};

template <class T> T* SceneSingleton<T>::Existing() {
    return static_cast<T*>(Engine::Current().Scenes().ActiveScene().RegisteredSingleton(typeid(T)));
}

template <class T> Component* SceneSingleton<T>::FindLoaded() {
    return Engine::Current().Scenes().ActiveScene().Root().template GetComponentInChildren<T>(false);
}

} // namespace pixora
