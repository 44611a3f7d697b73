#pragma once

#include "server/game/Mining.h"
#include "server/store/MapVersion.h"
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
    // The map's settled pixels, by shard of their mark and in the order each
    // shard settled them: all of them, or with `moved` (MapVersion::
    // ChangedSince) those settled since that version.
    std::vector<Mining> SettledOnMapSince(int mapId, const std::vector<MapStamp>* moved = nullptr);
    // Those not settled, by id.
    std::vector<Mining> UnsettledOnMap(int mapId);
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
    // The players of the `slice` oldest minings on the map that ended by
    // `now` and wait to be settled, as a subquery of three parameters (the
    // map, `now`, the slice), for reads of their rows.
    static constexpr const char* playersDueOnMap =
        "SELECT user_id FROM pixels WHERE settled = 0 AND map_id = ? "
        "AND ends_at <= ? ORDER BY ends_at LIMIT ?";
    // Every mining that ended by `now` unsettled, on any map, of those
    // players: by player, each in the order they ran.
    std::vector<Mining> EndedOfPlayersDueOnMap(int mapId, double now, int slice);
    void PrefetchEndedOfPlayersDueOnMap(int mapId, double now, int slice);
    // Writes the times, the settlement and the reward of a mining; a settled
    // one takes the mark of the write that settles it (MapTable::Claim).
    void Update(const Mining& mining, MapStamp settledAt = {});
    // Logs a fruit collected from a fruit cell; returns the pickup's id.
    int64_t InsertFruitPickup(int mapId, int x, int y, int userId, int quantity, double at);

private:
    Query UnsettledOf(int userId);
    Query DueOnMap(int mapId, double now);
    Query AtCell(int mapId, int x, int y);
    Query EndedOfPlayersDue(int mapId, double now, int slice);
    Database& db;
};

} // namespace pixora::server
