#pragma once

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

#include <typeinfo>

namespace pixora {

// A behaviour reached through a static reference that each new instance sets
// on creation: the newest one created in the active scene is the instance,
// and a scene change brings its own. Unlike SceneSingleton, an older instance
// stays alive and nothing is created on access.
//
//   class UIMenus : public NewestInstance<UIMenus> { ... };
//   if (UIMenus* menus = UIMenus::Instance()) menus->CloseAllMenus();
template <class T> class NewestInstance : public Behaviour {
public:
    // The newest instance of the active scene, or nullptr.
    static T* Instance() {
        if (!Engine::Exists())
            return nullptr;
        return static_cast<T*>(Engine::Current().Scenes().ActiveScene().RegisteredSingleton(typeid(T)));
    }

protected:
    void OnAttached() override {
        if (Scene* scene = Object().OwnerScene())
            scene->RegisterSingleton(typeid(T), this);
    }
};

} // namespace pixora
