#pragma once

#include "server/game/Mining.h"
#include "server/store/Query.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pixora::server {

class Database;

// Minings: every pixel that is being mined or has been mined, one per cell.
class PixelTable {
public:
    explicit PixelTable(Database& db) : db(db) {}

    int64_t Insert(const Mining& mining);
    std::optional<Mining> Find(int mapId, int x, int y);
    std::vector<Mining> OnMap(int mapId);
    // Minings of a player not yet settled, in the order they run.
    std::vector<Mining> Unsettled(int userId);
    // Whether a mining on the map, or one of the player's, ended by `now`
    // without being settled yet.
    bool HasDue(int mapId, int userId, double now);
    // Whether a mining on the map ended by `now` and waits to be settled.
    bool HasDueOnMap(int mapId, double now);
    // Prefetch*: starts the read of the method named, for a read-only
    // transaction that reads several things at once (Statement::Send).
    void PrefetchUnsettled(int userId);
    void PrefetchHasDueOnMap(int mapId, double now);
    void PrefetchFind(int mapId, int x, int y);
    void PrefetchPlayersDueOnMap(int mapId, double now);
    // Players with minings on the map that ended by `now` and wait to be settled.
    std::vector<int> PlayersDueOnMap(int mapId, double now);
    // Writes the times, the settlement and the reward of a mining.
    void Update(const Mining& mining);
    // Logs a fruit collected from a fruit cell; returns the pickup's id.
    int64_t InsertFruitPickup(int mapId, int x, int y, int userId, int quantity, double at);

private:
    Query UnsettledOf(int userId);
    Query DueOnMap(int mapId, double now);
    Query AtCell(int mapId, int x, int y);
    Query PlayersDue(int mapId, double now);
    Database& db;
};

} // namespace pixora::server
