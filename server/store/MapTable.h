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

// Maps with their reward tables and cells.
class MapTable {
public:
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
    // Changes one cell in place (no rewrite of the whole blob).
    void SetCell(int mapId, int64_t index, uint8_t value);
    // Changes one cell only while it holds `expected`; false when another
    // transaction changed it first. Needs no lock on the map beforehand.
    bool ReplaceCell(int mapId, int64_t index, uint8_t expected, uint8_t value);

private:
    Query ById(int id);
    Query VersionOf(int mapId);
    // Moves the cells' version on: cached cells and reward tables are old.
    void NextVersion(int mapId);
    std::vector<RewardRule> Rules(int mapId);

    Database& db;
    MapCellCache& cache;
    bool fillsCache;
    // The maps this transaction has locked.
    std::vector<int> locked;
};

} // namespace pixora::server
