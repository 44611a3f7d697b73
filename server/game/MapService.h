#pragma once

#include "server/game/GameContext.h"
#include "server/game/GameMap.h"
#include "server/game/Outcome.h"
#include "server/game/Settlement.h"
#include "server/store/MapCellCache.h"

#include <memory>
#include <string>
#include <vector>

namespace pixora::server {

// Maps: the list, one map in full, and the developers' create and
// deactivate.
class MapService {
public:
    struct MapView {
        GameMap map;
        std::shared_ptr<const MapCells> cells;
    };

    explicit MapService(GameContext& context) : context(context), settlement(context) {}

    // Stores the first maps when the database has none; returns how many.
    int SeedIfEmpty();
    // An open map with its cells; "Map Not Found" for unknown, inactive and
    // upcoming maps.
    Outcome<MapView> FullMap(int mapId);
    // The player asked for an open map to play on it: it becomes the
    // player's map (loc_map_id) at once, not only at the first sync there.
    void RecordJoin(int userId, int mapId);
    std::vector<GameMap> List();
    Outcome<GameMap> Create(int userId, const std::string& name, int xSize, int ySize, int users);
    Outcome<int> Deactivate(int userId, int mapId);
    Outcome<int> Subscribe(int userId, int mapId);

private:
    std::optional<GameError> RequireDeveloper(StoreSession& session, int userId);

    GameContext& context;
    Settlement settlement;
};

} // namespace pixora::server
