#pragma once

#include "engine/Ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pixora {

class Component;
class GameObject;
class Template;

// One loaded scene: a root object (the canvas, named after the scene, 540 x 960
// units with its centre at the middle of the screen) and the scene-scoped
// registries. Everything the scene holds ends when it is unloaded.
class Scene {
public:
    Scene(std::string name, int buildIndex, float canvasWidth, float canvasHeight);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    int BuildIndex() const { return buildIndex; }
    GameObject& Root() { return *root; }
    bool IsLoaded() const { return !unloaded; }
    // Objects by path from the scene root, the root's own name first:
    // "GameScene/TopBar/UserName". nullptr when nothing matches.
    GameObject* Find(std::string_view path);
    // Expires when the scene is unloaded; request continuations that belong to
    // the scene rather than to one object bind to it.
    std::weak_ptr<const void> AliveToken() const { return token; }

    // Scene singletons (see SceneSingleton): the registered instance of a type.
    Component* RegisteredSingleton(std::type_index type) const;
    void RegisterSingleton(std::type_index type, Component* instance);

    // Keeps a template alive while the scene is loaded: the lazy parts of its
    // objects point at their templates.
    void KeepTemplate(std::shared_ptr<const Template> part);

private:
    friend class SceneManager;
    // Destroys every object of the scene (OnDisable/OnDestroy run, routines end).
    void Unload();

    std::string name;
    int buildIndex;
    GameObject* root;
    std::shared_ptr<char> token;
    bool unloaded = false;
    std::unordered_map<std::type_index, Ref<Component>> singletons;
    // Each part template once, whatever the order templates declare them in.
    std::unordered_map<const Template*, std::shared_ptr<const Template>> keptTemplates;
};

} // namespace pixora
