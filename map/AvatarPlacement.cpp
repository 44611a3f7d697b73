/*
 * Chooses the avatar's cell from a stored position, a random draw or a given map block, and passes
 * it through Place to the avatar if one exists. The same avatar is read back when a sync position
 * is built.
 */
#include "map/AvatarPlacement.h"

#include "avatars/CharacterControl.h"
#include "engine/Log.h"
#include "map/MapRandom.h"
#include "mining/MapBlock.h"
#include "protocol/records/Map.h"
#include "protocol/records/UserPosition.h"

#include <string>

namespace pixora {

SyncDataBody AvatarPlacement::SyncBody(int32_t mapId) {
    const CharacterControl* avatar = CharacterControl::Existing();
    // Only the row is tested; once it counts as a position, the column is sent as it stands.
    if (!avatar || avatar->currentX == 0 || avatar->currentX == -1)
        return SyncDataBody{mapId, 0, 0};
    return SyncDataBody{mapId, avatar->currentX, avatar->currentY};
}

// The row is drawn within the rows, the column within the columns; both are
// drawn even when a stored position decides, so the draws that follow stay
// the same.
void AvatarPlacement::StartPosition(const UserPosition& position, int32_t defaultPos, const Map& map,
                                    MapRandom& random) {
    // The bounds leave out the outermost cells: for 100 rows they are 1 and 98. Row is drawn
    // before column, and swapping them would change what a given random sequence yields.
    int row = random.Int(1, map.mapX_size - 2);
    int column = random.Int(1, map.mapY_size - 2);
    const auto& positions = position.map_pos;
    if (defaultPos >= 0 && static_cast<size_t>(defaultPos) < positions.size()) {
        const auto& entry = positions[static_cast<size_t>(defaultPos)];
        // Only -1 in both coordinates marks an empty entry.
        if (entry.x != -1 || entry.y != -1) {
            Place(false, entry.x, entry.y);
            return;
        }
    }
    Place(true, row, column);
}

void AvatarPlacement::OnCell(const MapBlock& cell) {
    Place(false, cell.x, cell.y);
}

void AvatarPlacement::Place(bool sync, int32_t row, int32_t column) {
    Log::Info("WebSystem: the avatar's start cell is row " + std::to_string(row) + ", column " +
              std::to_string(column) + (sync ? " (synced)" : ""));
    if (CharacterControl* avatar = CharacterControl::Existing())
        avatar->StartPosition(sync, row, column);
}

} // namespace pixora
