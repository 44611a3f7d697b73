#pragma once

#include "server/game/GameMap.h"
#include "server/store/Database.h"
#include "server/store/MapCellCache.h"
#include "server/store/MapVersion.h"
#include "server/store/Query.h"

#include <map>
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
//
// A write that changes a map takes one of its `versionShards` shards for its
// transaction (Claim): a free one, so writes of different cells do not wait
// for each other. The shard's count moves on by one, and the shard holds its
// part of each reward total: the write draws from that part, and gathers in
// the parts of free shards when its own runs short. Changed cells are written
// when the transaction ends, in the order of their rows, so that writes of
// several cells never wait for each other in a circle.
class MapTable {
public:
    static constexpr int64_t chunkCells = 1024;
    static constexpr int versionShards = 32;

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
    // Locks the map's row until the transaction ends: one request at a time
    // settles the map as a whole (Settlement::SettleMap). Writes of cells
    // and totals do not need it. With RowLock::SkipLocked it does not wait
    // for another transaction that holds the row, and returns false instead;
    // with RowLock::Shared it only waits for such a transaction to end.
    bool Lock(int mapId, RowLock wait = RowLock::Wait);

    // Takes a shard of the map's version for this transaction and moves it
    // on, once per transaction: the mark of every change this transaction
    // makes to the map. Throws StoreError without the map.
    MapStamp Claim(int mapId);
    // Whether this transaction has claimed the map.
    bool Claimed(int mapId) const;
    // What the transaction's shard holds of the rule's total (claiming the
    // map first). When it holds less than `wanted` while the map's `total`
    // (as last read) is more, the parts of the shards no one holds are
    // gathered into it first.
    int Share(int mapId, int ruleId, int total, int wanted);
    // Sets what the transaction's shard holds of the rule's total.
    void SetShare(int mapId, int ruleId, int left);

    std::shared_ptr<const MapCells> Cells(int mapId);
    // The value of the cell at x, y of a map whose sides hold it; nullopt
    // when it has no such cell. Reads one row, not the map.
    std::optional<uint8_t> Cell(int mapId, int x, int y);
    // Changes one cell (one row of map_chunks, written when the transaction
    // ends or the map is read again), marked with the transaction's claim.
    void SetCell(int mapId, int64_t index, uint8_t value);
    // Changes one cell only while it holds `expected`; false when another
    // transaction changed it first. Needs no lock on the map beforehand.
    bool ReplaceCell(int mapId, int64_t index, uint8_t expected, uint8_t value);
    // Writes the changed cells not written yet.
    void Flush();

    // The version of the map's cells (and reward table); nullopt without
    // the map.
    std::optional<MapVersion> Version(int mapId);

private:
    Query ById(int id);
    Query VersionOf(int mapId);
    Query CellAt(int mapId, int x, int y);
    // The cells of `version` read whole, or as `older` with the rows changed
    // since.
    std::shared_ptr<MapCells> ReadCells(int mapId, const MapVersion& version, const MapCells* older);
    std::vector<RewardRule> Rules(int mapId);
    // A map this transaction has claimed: its mark and its shard's parts of
    // the totals (rule id, left), read when first asked for.
    struct Held {
        int mapId = 0;
        MapStamp stamp;
        bool sharesRead = false;
        std::vector<std::pair<int, int>> shares;
    };
    Held* HeldOf(int mapId);
    const Held* HeldOf(int mapId) const;
    Held& Shares(int mapId);
    // Moves the parts of the rule held by free shards into this
    // transaction's; returns how much came.
    int Gather(const Held& held, int ruleId);

    Database& db;
    MapCellCache& cache;
    bool fillsCache;
    // The maps this transaction has locked and claimed.
    std::vector<int> locked;
    std::vector<Held> held;
    // Cell changes not written yet, by map and cell: in the order of rows.
    std::map<std::pair<int, int64_t>, uint8_t> pendingCells;
};

} // namespace pixora::server
