#pragma once

#include "protocol/records/SyncDataBody.h"

#include <cstdint>

namespace pixora {

class MapBlock;
class MapRandom;
struct Map;
struct UserPosition;

// Where the hub stands the own avatar (its start cell, the cell of its
// mining) and which position its syncs report.
class AvatarPlacement {
public:
    // The avatar's row and column for a sync of mapId, once it stands
    // somewhere (a row of 0 or -1 reads as no position: both are sent as 0).
    static SyncDataBody SyncBody(int32_t mapId);
    // The stored position (entry defaultPos of map_pos) or, without one, a
    // random cell away from the map's edges.
    static void StartPosition(const UserPosition& position, int32_t defaultPos, const Map& map,
                              MapRandom& random);
    // On the cell of the player's mining pixel.
    static void OnCell(const MapBlock& cell);
    static void Place(bool sync, int32_t row, int32_t column);
};

} // namespace pixora
