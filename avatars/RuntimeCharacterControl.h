#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/math/Vector2.h"

#include <cstdint>

namespace pixora {

class GameObject;
class MapBlock;
class NameTag;

// The component on another player's avatar: which player it stands for and
// where it stands. It stands on a cell's corner as a child of that cell, so
// it moves with the map; without such a cell it waits under the avatars'
// parent at the place it was first made.
class RuntimeCharacterControl : public Behaviour {
public:
    int32_t user_id = 0;

    // Sets the player and puts the avatar on the cell at row x, column y.
    void OtherUserPosition(int32_t userId, int32_t x, int32_t y);
    // Moves the avatar to the cell at row x, column y with the tween of the
    // own avatar's steps (at once when the cell is no object now).
    void GlideTo(int32_t x, int32_t y);
    // The corner of a cell where an avatar stands (as the own avatar's).
    Vector2 TargetSection(const MapBlock& pixel) const;
    // A tap on the avatar: asks for the player's profile.
    void ShowUserProfile();
    // The parent it goes back under when it stands on no cell.
    Ref<GameObject> home;
    // The player's name over the avatar (set in the template; may be none).
    Ref<NameTag> nameTag;

protected:
    void Awake() override;

private:
    Vector2 homePosition;
};

} // namespace pixora
