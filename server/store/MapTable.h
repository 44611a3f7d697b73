#pragma once

#include "server/game/GameMap.h"
#include "server/store/Database.h"
#include "server/store/MapCellCache.h"
#include "server/store/Query.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pixora::server {

// Maps with their reward tables and cells. The cells are stored in rows of
// `chunkCells` (map_chunks), so a change of one cell writes one row of 1 KB
// whatever the size of the map; each row keeps the version of its last
// change, so cells cached at an older version are brought up to date by
// reading the rows changed since.
class MapTable {
public:
    static constexpr int64_t chunkCells = 1024;

    // Only connections that see committed data alone (readers) may fill the
    // cache: a writer's cells could still be rolled back.
    MapTable(Database& db, MapCellCache& cache, bool fillsCache)
        : db(db), cache(cache), fillsCache(fillsCache) {}

    // Stores a new map with one byte per cell; returns its id.
    int Insert(const GameMap& map, const std::string& cells);
    // When `cells` is given it receives the map's cells of the same version
    // too, from the cache without a further query when the cache holds them.
    std::optional<GameMap> Find(int id, std::shared_ptr<const MapCells>* cells = nullptr);
    // Prefetch*: starts the read of the method named, for a read-only
    // transaction that reads several things at once (Statement::Send).
    void PrefetchFind(int id);
    void PrefetchCells(int mapId);
    void PrefetchCell(int mapId, int x, int y);
    std::vector<GameMap> All();
    int Count();
    void SetActive(int id, bool active);
    void SetRuleLeft(int mapId, int ruleId, int left);
    // Locks the map's row until the transaction ends, before a write reads
    // what it then changes: its cells or its reward totals. Reads after it
    // see the latest commits. With RowLock::SkipLocked it does not wait for
    // another transaction that holds the row, and returns false instead;
    // with RowLock::Shared it only waits for such a transaction to end.
    bool Lock(int mapId, RowLock wait = RowLock::Wait);

    std::shared_ptr<const MapCells> Cells(int mapId);
    // The value of the cell at x, y of a map whose sides hold it; nullopt
    // when it has no such cell. Reads one row, not the map.
    std::optional<uint8_t> Cell(int mapId, int x, int y);
    // Changes one cell in place (one row of map_chunks).
    void SetCell(int mapId, int64_t index, uint8_t value);
    // Changes one cell only while it holds `expected`; false when another
    // transaction changed it first. Needs no lock on the map beforehand.
    bool ReplaceCell(int mapId, int64_t index, uint8_t expected, uint8_t value);

    // Moves the cells' version on: cached cells and reward tables are old.
    void NextVersion(int mapId);
    // The version of the map's cells (and reward table); nullopt without
    // the map.
    std::optional<int64_t> Version(int mapId);

private:
    Query ById(int id);
    Query VersionOf(int mapId);
    Query CellAt(int mapId, int x, int y);
    // The cells of `version` read whole, or as `older` with the rows changed
    // since.
    std::shared_ptr<MapCells> ReadCells(int mapId, int64_t version, const MapCells* older);
    std::vector<RewardRule> Rules(int mapId);

    Database& db;
    MapCellCache& cache;
    bool fillsCache;
    // The maps this transaction has locked.
    std::vector<int> locked;
};

} // namespace pixora::server
