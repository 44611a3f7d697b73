/*
 * Lets one manager per scene be found through the scene's registry, where OnAttached enters it
 * under its type and instance() looks it up. Callers use it to switch the avatar layers together
 * and to pass on a tap.
 */
#include "avatars/CharactersManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

#include <string>
#include <typeindex>

namespace pixora {

CharactersManager* CharactersManager::instance() {
    if (!Engine::Exists())
        return nullptr;
    // The cast relies on OnAttached having stored a CharactersManager under this very type.
    return static_cast<CharactersManager*>(
        Engine::Current().Scenes().ActiveScene().RegisteredSingleton(typeid(CharactersManager)));
}

// The first one created stays the one the scene reaches.
void CharactersManager::OnAttached() {
    Scene* scene = Object().OwnerScene();
    if (scene && !scene->RegisteredSingleton(typeid(CharactersManager)))
        scene->RegisterSingleton(typeid(CharactersManager), this);
}

void CharactersManager::CharacterState(bool state) {
    for (const Ref<GameObject>& layer : characterContent)
        if (GameObject* object = layer.Get())
            object->SetActive(state);
}

void CharactersManager::AvatarTapped(int32_t userId) {
    Log::Info("Avatar tapped: user " + std::to_string(userId));
    if (onAvatarTapped)
        onAvatarTapped(userId);
}

} // namespace pixora
