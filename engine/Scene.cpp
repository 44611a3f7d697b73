/*
 * Owns one scene's root object, singleton registry and kept templates from construction to unload.
 * Unload ends lookups by path and expires the alive token before it destroys the root, and the
 * destructor calls it if nobody has.
 */
#include "engine/Scene.h"

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace pixora {

// The root is named from the member because the parameter has already been moved from.
Scene::Scene(std::string name, int buildIndex, float canvasWidth, float canvasHeight)
    : name(std::move(name)), buildIndex(buildIndex), root(new GameObject(this->name)),
      token(std::make_shared<char>()) {
    root->isSceneRoot = true;
    root->activeInHierarchy = true;
    RectTransform& rect = root->Transform();
    rect.SetSizeDelta({canvasWidth, canvasHeight});
    rect.SetAnchoredPosition({canvasWidth * 0.5f, canvasHeight * 0.5f});
}

Scene::~Scene() {
    if (!unloaded)
        Unload();
}

GameObject* Scene::Find(std::string_view path) {
    size_t slash = path.find('/');
    if (path.substr(0, slash) != name || unloaded)
        return nullptr;
    return slash == std::string_view::npos ? root : root->Find(path.substr(slash + 1));
}

Component* Scene::RegisteredSingleton(std::type_index type) const {
    auto it = singletons.find(type);
    return it == singletons.end() ? nullptr : it->second.Get();
}

void Scene::RegisterSingleton(std::type_index type, Component* instance) {
    // A later registration replaces the earlier one, which NewestInstance relies on.
    singletons[type] = instance;
}

void Scene::KeepTemplate(std::shared_ptr<const Template> part) {
    // The key is read before the move empties `part`; a template already kept stays as it is.
    const Template* key = part.get();
    keptTemplates.try_emplace(key, std::move(part));
}

void Scene::Unload() {
    if (unloaded)
        return;
    // The root is freed with the other destroyed objects at the end of the
    // frame; after that only this flag may be read.
    unloaded = true;
    token.reset();
    singletons.clear();
    root->isSceneRoot = false;
    root->Destroy();
}

} // namespace pixora
