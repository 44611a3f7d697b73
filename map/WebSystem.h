#pragma once

#include "engine/SceneSingleton.h"

#include <cstdint>

namespace pixora {

// The hub of the map world in the game scene. The sign-in state hands it the
// player's id and map after every validation and starts it once the player
// is signed in; the server-error panel's retry starts it again. Fetching,
// syncing and building the map are the next step of the game and not here yet.
class WebSystem : public SceneSingleton<WebSystem> {
public:
    // The signed-in player's id (set after each validation).
    int32_t userId = 0;
    // The map to show (set after each validation from the player's map).
    int32_t mapId = 0;

    // Whether the player is signed in with a validated record.
    bool SignedInAndValid() const;
    // Starts the map world.
    void GetAllData();
};

} // namespace pixora
