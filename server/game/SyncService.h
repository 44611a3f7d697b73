#pragma once

#include "server/game/Counters.h"
#include "server/game/GameContext.h"
#include "server/game/GameMap.h"
#include "server/game/Mining.h"
#include "server/game/Outcome.h"
#include "server/game/PresenceTracker.h"
#include "server/game/Settlement.h"
#include "server/game/TrailWriter.h"
#include "server/store/MapCellCache.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pixora::server {

// The periodic sync of a player on a map: records where the player stands
// and answers with the map, the players around and the player's counters.
class SyncService {
public:
    struct SyncView {
        int userId = 0;
        GameMap map;
        std::shared_ptr<const MapCells> cells;
        Counters counters;
        std::optional<Mining> miningPixel; // the player's running mining, on any map
        int online = 0;
        std::vector<PresenceTracker::Entry> players;
        // Each listed player's user name, in the same order ("" when unknown).
        std::vector<std::string> playerNames;
        PositionTrail trail;
        double now = 0;
    };

    explicit SyncService(GameContext& context)
        : context(context), settlement(context), trails(context.store) {}

    // (mapX, mapY) = (0, 0) carries no position: the player has not been
    // placed yet.
    Outcome<SyncView> Sync(int userId, int mapId, int mapX, int mapY);
    // Stores every "last online" time still held only in memory.
    void PersistPresence();

private:
    // Names the view's players from the server's names, reading at most
    // nameReadsPerSync unknown ones from the store (the rest come with
    // later syncs: players synced through another server of a shared store).
    void NamePlayers(SyncView& view);
    static constexpr size_t nameReadsPerSync = 64;

    GameContext& context;
    Settlement settlement;
    TrailWriter trails;
};

} // namespace pixora::server
