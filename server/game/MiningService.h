#pragma once

#include "server/game/GameContext.h"
#include "server/game/GameMap.h"
#include "server/game/Mining.h"
#include "server/game/Outcome.h"
#include "server/game/Settlement.h"

#include <vector>

namespace pixora::server {

// Mining pixels: the mine request, a pixel's state, a map's mined pixels
// and the tap-tap reduction.
class MiningService {
public:
    // A mining with the map whose reward table names its reward.
    struct PixelView {
        Mining mining;
        GameMap map;
        double now = 0;
    };
    // A reduction's mining, with every mining of the player whose end it
    // moved (the queued ones behind it too).
    struct Reduced : PixelView {
        std::vector<Mining> changed;
    };
    // The map's pixels at one version of its cells: those settled after
    // `settledSince` (in the order they were settled) and those in mining.
    // The settled ones of a version never change, so a caller that holds
    // those of an older version needs only the ones settled since.
    struct MapPixels {
        std::vector<Mining> settled;
        std::vector<Mining> unsettled;
        int64_t version = 0; // shards.Total()
        int64_t settledSince = -1;
        MapVersion shards;
        // Read by a write that changed the map (see MapCells::own).
        bool own = false;
        GameMap map;
        double now = 0;
    };

    explicit MiningService(GameContext& context) : context(context), settlement(context) {}

    // A soil cell costs one jam and is mined (or queued) at once; a fruit
    // cell gives its fruits at once and turns to soil.
    Outcome<PixelView> Mine(int userId, int mapId, int x, int y);
    Outcome<PixelView> GetPixel(int mapId, int x, int y);
    // With `settledSince` (the version of pixels the caller holds) only the
    // pixels settled since are read.
    Outcome<MapPixels> MinedPixels(int mapId, const MapVersion* settledSince = nullptr);
    Outcome<Reduced> Reduce(int userId, int seconds);

private:
    Outcome<PixelView> CollectFruit(StoreSession& session, Player& player, GameMap& map, int x, int y,
                                    double now);
    // `unsettled`: the player's minings as read after the player was
    // locked, with those that settling the player settled marked so.
    Outcome<PixelView> StartMining(StoreSession& session, Player& player, GameMap& map, int x, int y,
                                   double now, std::vector<Mining> unsettled);

    GameContext& context;
    Settlement settlement;
};

} // namespace pixora::server
