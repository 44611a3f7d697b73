#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pixora {

class GameObject;

// Shows or hides every avatar layer at once (the own avatar and the other
// players' layer): the map hides them while it places the avatar, scrolls
// freely or clears its grid. It is also where a tap on another player's
// avatar is reported, so the screen that shows profiles can subscribe once.
class CharactersManager : public Behaviour {
public:
    // --- Set in the scene. ---
    std::vector<Ref<GameObject>> characterContent;
    // Called with the player's id when another player's avatar is tapped
    // (the profile popup subscribes here).
    std::function<void(int32_t userId)> onAvatarTapped;

    // The first manager created in the active scene, or nullptr.
    static CharactersManager* instance();

    // Shows (true) or hides (false) every object of characterContent.
    void CharacterState(bool state);
    // Reports a tap on the avatar of userId to onAvatarTapped.
    void AvatarTapped(int32_t userId);

protected:
    void OnAttached() override;
};

} // namespace pixora
