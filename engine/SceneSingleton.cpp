/*
 * Resolves a scene singleton in three steps: the active scene's registry, then a search of its
 * loaded objects, then a new object under the root.
 */
#include "engine/SceneSingleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace pixora::detail {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

Component* FindOrCreateSingleton(const std::type_info& type, Component* (*create)(GameObject&),
                                 Component* (*find)()) {
    Scene& scene = Engine::Current().Scenes().ActiveScene();
    if (Component* registered = scene.RegisteredSingleton(type))
        return registered;
    if (Component* loaded = find()) {
        // Registering the found instance spares later calls the search.
        scene.RegisterSingleton(type, loaded);
        return loaded;
    }
    GameObject* object = GameObject::Create(ShortTypeName(type), &scene.Root());
    return create(*object);
}

} // namespace pixora::detail
