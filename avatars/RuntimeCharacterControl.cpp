#include "avatars/RuntimeCharacterControl.h"

#include "avatars/CharacterControl.h"
#include "avatars/CharactersManager.h"
#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"

namespace pixora {

void RuntimeCharacterControl::Awake() {
    homePosition = Object().Transform().AnchoredPosition();
}

Vector2 RuntimeCharacterControl::TargetSection(const MapBlock& pixel) const {
    const WebSystem* web = WebSystem::Existing();
    return CharacterControl::TargetSection(pixel, web ? web->loadedMap.mapX_size : 0,
                                           web ? web->loadedMap.mapY_size : 0);
}

// The cell is found by its position in the grid, not by a walk over every
// cell: a rebuild costs the same on a map of a million cells.
void RuntimeCharacterControl::OtherUserPosition(int32_t userId, int32_t x, int32_t y) {
    user_id = userId;
    GameObject& avatar = Object();
    WebSystem* web = WebSystem::Existing();
    MapBlock* cell = web ? web->GetPixelData(x, y) : nullptr;
    if (cell && cell->Object().ActiveSelf()) {
        Vector2 at = TargetSection(*cell);
        avatar.Transform().SetPosition({at.x, at.y, 0.0f});
        if (avatar.Parent() != &cell->Object())
            avatar.SetParent(&cell->Object(), true);
        return;
    }
    GameObject* parent = home.Get();
    if (parent && avatar.Parent() != parent)
        avatar.SetParent(parent, false);
    avatar.Transform().SetAnchoredPosition(homePosition);
}

void RuntimeCharacterControl::GlideTo(int32_t x, int32_t y) {
    GameObject& avatar = Object();
    WebSystem* web = WebSystem::Existing();
    MapBlock* cell = web ? web->GetPixelData(x, y) : nullptr;
    const CharacterControl* own = CharacterControl::Existing();
    if (!cell || !cell->Object().ActiveSelf() || !own || avatar.Parent() == home.Get())
        return OtherUserPosition(user_id, x, y);
    // Under the new cell from now on, starting where it stood.
    if (avatar.Parent() != &cell->Object())
        avatar.SetParent(&cell->Object(), true);
    Vector2 at = TargetSection(*cell);
    Tween::MovePosition(avatar, at.x, at.y, own->playerSpeed);
}

void RuntimeCharacterControl::ShowUserProfile() {
    if (CharactersManager* layers = CharactersManager::instance())
        layers->AvatarTapped(user_id);
}

} // namespace pixora
