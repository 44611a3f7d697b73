/*
 * Stores maps as a row each, with their cells cut into chunks and both the version counter and the
 * reward totals split over shards. A writer claims one shard of a map, which raises that shard's
 * version, and stamps the chunks it changes with the shard and version. Readers add up the shard
 * versions to check the cache, and use the stamps to fetch just the chunks that moved. Cell
 * changes made by SetCell wait in memory until Flush, which the cell reads here call first. Claims
 * and reward shares are remembered in held, so repeated calls reuse them.
 */
#include "server/store/MapTable.h"

#include "server/store/Database.h"
#include "server/store/StoreError.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace pixora::server {
namespace {

// Reads columns 0 to 7 in the order of selectMap, so the two must change together. The rewards are
// left empty for the caller to fill.
GameMap ReadMap(const Statement& row) {
    GameMap map;
    map.id = static_cast<int>(row.Int(0));
    map.name = row.Text(1);
    map.xSize = static_cast<int>(row.Int(2));
    map.ySize = static_cast<int>(row.Int(3));
    map.users = static_cast<int>(row.Int(4));
    map.active = row.Int(5) != 0;
    map.availableOn = row.OptionalReal(6);
    map.createdAt = row.Real(7);
    return map;
}

// Column 8 is the map's version, the sum of its shard counters. The cast is needed because
// PostgreSQL returns the sum of BIGINT values as NUMERIC.
constexpr const char* selectMap =
    "SELECT id, name, x_size, y_size, users, active, available_on, created_at, "
    "(SELECT CAST(sum(v.version) AS BIGINT) FROM map_versions v WHERE v.map_id = maps.id) FROM maps ";

// "?, ?, ..." for `count` parameters.
std::string Parameters(size_t count) {
    std::string list;
    for (size_t i = 0; i < count; ++i)
        list += i > 0 ? ", ?" : "?";
    return list;
}

} // namespace

int MapTable::Insert(const GameMap& map, const std::string& cells) {
    auto q = db.Prepare("INSERT INTO maps(name, x_size, y_size, users, active, available_on, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    q->Bind(1, map.name).Bind(2, map.xSize).Bind(3, map.ySize).Bind(4, map.users).Bind(5, map.active ? 1 : 0);
    q->Bind(6, map.availableOn).Bind(7, map.createdAt).Run();
    // Must be read before the inserts below, since it reports the last INSERT on the connection.
    int id = static_cast<int>(db.LastInsertId());
    auto chunk = db.Prepare("INSERT INTO map_chunks(map_id, chunk, version, cells) VALUES (?, ?, 0, ?)");
    // Chunk n holds the cells from n * chunkCells on; the last chunk may be shorter. Other methods
    // find a cell by dividing its index by chunkCells, so chunks have to be cut without gaps.
    for (size_t at = 0, n = 0; at < cells.size(); at += chunkCells, ++n) {
        chunk->Bind(1, id).Bind(2, static_cast<int64_t>(n));
        chunk->BindBlob(3, std::string_view(cells).substr(at, chunkCells)).Run();
        chunk->Reset();
    }
    auto version = db.Prepare("INSERT INTO map_versions(map_id, shard, version) VALUES (?, ?, 0)");
    // Claim needs these rows: it updates an existing counter and never creates one.
    for (int shard = 0; shard < versionShards; ++shard) {
        version->Bind(1, id).Bind(2, shard).Defer();
        version->Reset();
    }
    auto rule = db.Prepare("INSERT INTO map_rewards(map_id, rule_id, name, code, cap, prob, low, high) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    auto share =
        db.Prepare("INSERT INTO map_reward_shares(map_id, shard, rule_id, left_count) VALUES (?, ?, ?, ?)");
    for (const RewardRule& r : map.rewards) {
        rule->Bind(1, id).Bind(2, r.id).Bind(3, r.name).Bind(4, r.code).Bind(5, r.cap).Bind(6, r.prob);
        rule->Bind(7, r.low).Bind(8, r.high).Run();
        rule->Reset();
        // The total split evenly, the first shards taking what is left over.
        for (int shard = 0; shard < versionShards; ++shard) {
            // With 8 shards, a total of 19 would give 2 to each shard and one more to shards 0, 1
            // and 2: 3 * 3 + 5 * 2 = 19.
            const int left = r.left / versionShards + (shard < r.left % versionShards ? 1 : 0);
            share->Bind(1, id).Bind(2, shard).Bind(3, r.id).Bind(4, left).Defer();
            share->Reset();
        }
    }
    return id;
}

std::vector<RewardRule> MapTable::Rules(int mapId) {
    // The remaining count of a rule is the sum of its shares over the shards, or 0 when it has
    // none. Share takes this sum as its total.
    auto q = db.Prepare("SELECT r.rule_id, r.name, r.code, r.cap, r.prob, r.low, r.high, "
                        "(SELECT CAST(coalesce(sum(s.left_count), 0) AS BIGINT) FROM map_reward_shares s "
                        "WHERE s.map_id = r.map_id AND s.rule_id = r.rule_id) "
                        "FROM map_rewards r WHERE r.map_id = ? ORDER BY r.rule_id");
    q->Bind(1, mapId);
    std::vector<RewardRule> rules;
    while (q->Step()) {
        RewardRule r;
        r.id = static_cast<int>(q->Int(0));
        r.name = q->Text(1);
        r.code = q->Text(2);
        r.cap = static_cast<int>(q->Int(3));
        r.prob = static_cast<int>(q->Int(4));
        r.low = static_cast<int>(q->Int(5));
        r.high = static_cast<int>(q->Int(6));
        r.left = static_cast<int>(q->Int(7));
        rules.push_back(std::move(r));
    }
    return rules;
}

// Used by both PrefetchFind and Find, so that the query sent ahead has the same text and parameter
// as the one read later.
Query MapTable::ById(int id) {
    static const std::string byId = std::string(selectMap) + "WHERE id = ?";
    auto q = db.Prepare(byId);
    q->Bind(1, id);
    return q;
}

void MapTable::PrefetchFind(int id) {
    ById(id)->Send();
}

std::optional<GameMap> MapTable::Find(int id, std::shared_ptr<const MapCells>* cells) {
    std::optional<GameMap> map;
    int64_t version = 0;
    {
        auto q = ById(id);
        if (!q->Step())
            return std::nullopt;
        map = ReadMap(*q);
        version = q->Int(8);
    }
    // The reward table of this version is cached with the cells once a
    // reader has read them; every change of the table moves the version.
    // A transaction that claimed the map counts its own change in the
    // version, which another state may have as well: it reads its own.
    if (auto cached = HeldOf(id) ? nullptr : cache.Find(id, version)) {
        // The version matched, so the cached rules spare a query. Name, size, users and active
        // still come from the row just read.
        map->rewards = cached->rules;
        if (cells)
            *cells = std::move(cached);
    } else {
        map->rewards = Rules(id);
        // Cells does its own lookup and may still return cached cells or patch older ones.
        if (cells)
            *cells = Cells(id);
    }
    return map;
}

std::vector<GameMap> MapTable::All() {
    std::vector<GameMap> maps;
    {
        static const std::string inOrder = std::string(selectMap) + "ORDER BY id";
        auto q = db.Prepare(inOrder);
        while (q->Step())
            maps.push_back(ReadMap(*q));
    }
    // The rules are read after the map query has ended, with one more query per map.
    for (GameMap& map : maps)
        map.rewards = Rules(map.id);
    return maps;
}

int MapTable::Count() {
    auto q = db.Prepare("SELECT count(*) FROM maps");
    return q->Step() ? static_cast<int>(q->Int(0)) : 0;
}

// Does not claim the map or move its version. That is enough because Find takes the active flag
// from the maps row and not from the cache.
void MapTable::SetActive(int id, bool active) {
    db.Prepare("UPDATE maps SET active = ? WHERE id = ?")->Bind(1, active ? 1 : 0).Bind(2, id).Run();
}

bool MapTable::Lock(int mapId, RowLock wait) {
    // Where the engine has no lock clause this returns true without looking at the row, so true
    // does not prove that the map exists.
    const std::string_view clause = db.LockClause(wait);
    // An engine with one writer at a time needs no lock.
    if (clause.empty() || std::find(locked.begin(), locked.end(), mapId) != locked.end())
        return true;
    auto q = db.Prepare("SELECT id FROM maps WHERE id = ?" + std::string(clause));
    q->Bind(1, mapId);
    // No row means that the map is missing or, with SkipLocked, that another transaction holds it.
    if (!q->Step())
        return false;
    locked.push_back(mapId);
    return true;
}

Query MapTable::VersionOf(int mapId) {
    // The order matters: Version stores the counters by position, and versions are later compared
    // shard by shard.
    auto q = db.Prepare("SELECT version FROM map_versions WHERE map_id = ? ORDER BY shard");
    q->Bind(1, mapId);
    return q;
}

std::optional<MapVersion> MapTable::Version(int mapId) {
    MapVersion version;
    auto q = VersionOf(mapId);
    while (q->Step())
        version.shards.push_back(q->Int(0));
    // Insert gives a map its version rows, so none at all means there is no such map.
    if (version.shards.empty())
        return std::nullopt;
    return version;
}

void MapTable::PrefetchCells(int mapId) {
    VersionOf(mapId)->Send();
}

std::shared_ptr<const MapCells> MapTable::Cells(int mapId) {
    // Pending SetCell changes must be in the table first, or the cells read below would lack this
    // transaction's own writes.
    Flush();
    std::optional<MapVersion> version = Version(mapId);
    if (!version)
        return nullptr;
    // A transaction that changed the map counts its own change in the
    // version, which another state may have as well (see Find).
    const bool own = HeldOf(mapId) != nullptr;
    std::shared_ptr<const MapCells> latest = cache.Latest(mapId);
    if (!own && latest && latest->version == version->Total())
        return latest;
    // Cells of an older version are brought up to date; newer ones (another
    // reader's later snapshot) are of no use to this one.
    const bool older = latest && latest->shards.AtOrBefore(*version);
    std::shared_ptr<MapCells> cells = ReadCells(mapId, *version, older ? latest.get() : nullptr);
    cells->own = own;
    // Cells holding uncommitted changes stay out of the shared cache. After a rollback they would
    // remain there under a version number that another commit can reach.
    if (fillsCache && !own)
        cache.Put(mapId, cells);
    return cells;
}

// Builds the cells either by patching a copy of older ones with the chunks whose stamps have
// moved, or by reading all chunks in order.
std::shared_ptr<MapCells> MapTable::ReadCells(int mapId, const MapVersion& version, const MapCells* older) {
    const std::vector<MapStamp> moved = older ? version.ChangedSince(older->shards) : std::vector<MapStamp>{};
    // Without moved shards there is no stamp to select chunks by, so the whole map is read.
    if (older && moved.empty())
        older = nullptr;
    // Patches go to a copy, because other threads may be reading the cached object.
    auto cells = older ? std::make_shared<MapCells>(*older) : std::make_shared<MapCells>();
    cells->own = false;
    cells->version = version.Total();
    cells->shards = version;
    std::vector<std::pair<int64_t, std::string>> changed;
    {
        auto q = older ? db.Prepare("SELECT chunk, cells FROM map_chunks WHERE map_id = ? AND " +
                                    MapVersion::PassesSql(moved.size(), "shard", "version"))
                       : db.Prepare("SELECT chunk, cells FROM map_chunks WHERE map_id = ? ORDER BY chunk");
        q->Bind(1, mapId);
        // The stamps follow the map id, from parameter 2 on; a full read has an empty list and
        // binds none.
        MapVersion::BindPasses(*q, 2, moved);
        while (q->Step())
            changed.emplace_back(q->Int(0), q->Blob(1));
    }
    if (older) {
        // Chunk 2 starts at cell 2 * chunkCells. The order of the rows does not matter here,
        // unlike in the full read, which appends them.
        for (const auto& [chunk, bytes] : changed)
            cells->Patch(static_cast<size_t>(chunk * chunkCells), bytes);
    } else {
        cells->bytes.reserve(changed.size() * chunkCells);
        for (const auto& [chunk, bytes] : changed)
            cells->bytes += bytes;
        cells->text = MapCells::TextOf(cells->bytes);
    }
    cells->rules = Rules(mapId);
    return cells;
}

Query MapTable::CellAt(int mapId, int x, int y) {
    // The index needs the map's width, which the same statement reads, so a
    // mine reads its cell in the round trip of its other reads.
    auto q = db.Prepare("SELECT get_byte(c.cells, CAST((? * m.y_size + ?) % 1024 AS INTEGER)) "
                        "FROM maps m JOIN map_chunks c ON c.map_id = m.id "
                        "AND c.chunk = (? * m.y_size + ?) / 1024 "
                        "WHERE m.id = ? AND ? >= 0 AND ? < m.x_size AND ? >= 0 AND ? < m.y_size");
    q->Bind(1, x).Bind(2, y).Bind(3, x).Bind(4, y).Bind(5, mapId);
    q->Bind(6, x).Bind(7, x).Bind(8, y).Bind(9, y);
    return q;
}

void MapTable::PrefetchCell(int mapId, int x, int y) {
    CellAt(mapId, x, y)->Send();
}

std::optional<uint8_t> MapTable::Cell(int mapId, int x, int y) {
    // Brings pending changes into the table, so a cell set earlier in this transaction reads back
    // with its new value.
    Flush();
    auto q = CellAt(mapId, x, y);
    // No row comes back for a missing map or a position outside it.
    if (!q->Step())
        return std::nullopt;
    return static_cast<uint8_t>(q->Int(0));
}

void MapTable::SetCell(int mapId, int64_t index, uint8_t value) {
    // Claiming now makes sure that Flush finds a stamp for the map. A second change of the same
    // cell replaces the pending one.
    Claim(mapId);
    pendingCells[{mapId, index}] = value;
}

void MapTable::Flush() {
    if (pendingCells.empty())
        return;
    auto q =
        db.Prepare("UPDATE map_chunks SET cells = set_byte(cells, CAST(? AS INTEGER), CAST(? AS INTEGER)), "
                   "shard = ?, version = ? WHERE map_id = ? AND chunk = ?");
    for (const auto& [cell, value] : pendingCells) {
        const auto [mapId, index] = cell;
        // HeldOf must not return null here, so a map's claim has to be kept at least until its
        // pending cells are flushed.
        const MapStamp stamp = HeldOf(mapId)->stamp;
        // The stamp marks the chunk as changed by this claim, which is how ReadCells picks it out.
        // With 1024 cells per chunk, index 2050 becomes byte 2 of chunk 2.
        q->Bind(1, index % chunkCells).Bind(2, static_cast<int64_t>(value)).Bind(3, stamp.shard);
        q->Bind(4, stamp.version).Bind(5, mapId).Bind(6, index / chunkCells).Defer();
        q->Reset();
    }
    pendingCells.clear();
}

// Changes the cell if it still holds the expected value, testing and writing in one statement so
// that no other writer can come between. The claim is taken first, so the map's version moves even
// when the cell does not match.
bool MapTable::ReplaceCell(int mapId, int64_t index, uint8_t expected, uint8_t value) {
    const MapStamp stamp = Claim(mapId);
    // Flushing first lets the comparison see pending values, and keeps an older pending change
    // from overwriting this one later.
    Flush();
    auto q =
        db.Prepare("UPDATE map_chunks SET cells = set_byte(cells, CAST(? AS INTEGER), CAST(? AS INTEGER)), "
                   "shard = ?, version = ? "
                   "WHERE map_id = ? AND chunk = ? AND get_byte(cells, CAST(? AS INTEGER)) = ?");
    q->Bind(1, index % chunkCells).Bind(2, static_cast<int64_t>(value)).Bind(3, stamp.shard);
    q->Bind(4, stamp.version).Bind(5, mapId).Bind(6, index / chunkCells).Bind(7, index % chunkCells);
    q->Bind(8, static_cast<int64_t>(expected)).Run();
    return db.Changes() == 1;
}

MapTable::Held* MapTable::HeldOf(int mapId) {
    for (Held& h : held)
        if (h.mapId == mapId)
            return &h;
    return nullptr;
}

const MapTable::Held* MapTable::HeldOf(int mapId) const {
    // The cast is harmless because the other overload changes nothing.
    return const_cast<MapTable*>(this)->HeldOf(mapId);
}

bool MapTable::Claimed(int mapId) const {
    return HeldOf(mapId) != nullptr;
}

// Takes one shard of the map for this transaction and raises its version by one. Later calls
// return the same stamp, so many changes under one claim count as a single step.
MapStamp MapTable::Claim(int mapId) {
    if (const Held* h = HeldOf(mapId))
        return h->stamp;
    // The two statements differ in their second parameter: the first needs the map id again for
    // its subquery, the second a shard number.
    auto take = [&](const std::string& sql, std::optional<int> shard) -> std::optional<MapStamp> {
        auto q = db.Prepare(sql);
        q->Bind(1, mapId);
        if (shard)
            q->Bind(2, *shard);
        else
            q->Bind(2, mapId);
        if (!q->Step())
            return std::nullopt;
        return MapStamp{static_cast<int>(q->Int(0)), q->Int(1)};
    };
    // The first shard no other transaction holds; an engine with one writer
    // at a time always finds the first.
    std::optional<MapStamp> stamp =
        take("UPDATE map_versions SET version = version + 1 WHERE map_id = ? AND shard = "
             "(SELECT shard FROM map_versions WHERE map_id = ? ORDER BY shard LIMIT 1" +
                 std::string(db.LockClause(RowLock::SkipLocked)) + ") RETURNING shard, version",
             std::nullopt);
    // Every shard held: this one waits for one, a different one per thread.
    if (!stamp)
        stamp =
            take("UPDATE map_versions SET version = version + 1 WHERE map_id = ? AND shard = ? "
                 "RETURNING shard, version",
                 static_cast<int>(std::hash<std::thread::id>{}(std::this_thread::get_id()) % versionShards));
    // The second statement waits instead of skipping, so finding no row now means that the shard
    // does not exist.
    if (!stamp)
        throw StoreError("no map " + std::to_string(mapId));
    held.push_back(Held{mapId, *stamp, false, {}});
    return *stamp;
}

// Returns the claim with the reward shares of its own shard, read from the table once. From then
// on the copy in memory is the one consulted, so changes must go through SetShare.
MapTable::Held& MapTable::Shares(int mapId) {
    Claim(mapId);
    Held& h = *HeldOf(mapId);
    if (!h.sharesRead) {
        auto q =
            db.Prepare("SELECT rule_id, left_count FROM map_reward_shares WHERE map_id = ? AND shard = ?");
        q->Bind(1, mapId).Bind(2, h.stamp.shard);
        while (q->Step())
            h.shares.emplace_back(static_cast<int>(q->Int(0)), static_cast<int>(q->Int(1)));
        h.sharesRead = true;
    }
    return h;
}

// Returns how much of a rule this claim's shard can give out. If that is less than wanted and the
// total shows more elsewhere, it collects from the other shards. With own 1, wanted 3 and total
// 10, gathering 6 stores and returns 7. The result can still fall short of wanted, since shards
// held by others are skipped.
int MapTable::Share(int mapId, int ruleId, int total, int wanted) {
    Held& h = Shares(mapId);
    auto it =
        std::find_if(h.shares.begin(), h.shares.end(), [&](const auto& s) { return s.first == ruleId; });
    int own = it == h.shares.end() ? 0 : it->second;
    if (own < wanted && total > own) {
        if (int gathered = Gather(h, ruleId); gathered > 0) {
            own += gathered;
            SetShare(mapId, ruleId, own);
        }
    }
    return own;
}

// Empties the rule's shares in the other free shards and returns their sum. The caller must add
// that sum to its own share, or the total would shrink: shares of 1, 4 and 2 have to become 7, 0
// and 0.
int MapTable::Gather(const Held& h, int ruleId) {
    // The shards are taken as a claim takes them (without waiting), so that
    // their parts are theirs to move; a new statement then sees the parts
    // their last holders committed.
    std::vector<int64_t> shards;
    {
        auto q = db.Prepare("SELECT shard FROM map_versions WHERE map_id = ? AND shard <> ? AND shard IN "
                            "(SELECT shard FROM map_reward_shares WHERE map_id = ? AND rule_id = ? "
                            "AND left_count > 0)" +
                            std::string(db.LockClause(RowLock::SkipLocked)));
        q->Bind(1, h.mapId).Bind(2, h.stamp.shard).Bind(3, h.mapId).Bind(4, ruleId);
        while (q->Step())
            shards.push_back(q->Int(0));
    }
    // Also avoids an empty IN list, which PostgreSQL rejects.
    if (shards.empty())
        return 0;
    // The sum and the update use the same condition and shard list, so exactly the shares that
    // were counted are set to 0.
    const std::string among =
        "WHERE map_id = ? AND rule_id = ? AND shard IN (" + Parameters(shards.size()) + ")";
    auto bind = [&](Statement& q) {
        q.Bind(1, h.mapId).Bind(2, ruleId);
        // Parameters 1 and 2 are the map and the rule, so the shard list starts at 3.
        for (size_t i = 0; i < shards.size(); ++i)
            q.Bind(static_cast<int>(i) + 3, shards[i]);
    };
    int gathered = 0;
    {
        auto q =
            db.Prepare("SELECT CAST(coalesce(sum(left_count), 0) AS BIGINT) FROM map_reward_shares " + among);
        bind(*q);
        if (q->Step())
            gathered = static_cast<int>(q->Int(0));
    }
    auto q = db.Prepare("UPDATE map_reward_shares SET left_count = 0 " + among);
    bind(*q);
    q->Defer();
    return gathered;
}

// Sets the share to the absolute value left, not by a difference, in memory and in the table. Both
// are needed because Shares does not read the table again under this claim.
void MapTable::SetShare(int mapId, int ruleId, int left) {
    Held& h = Shares(mapId);
    auto it =
        std::find_if(h.shares.begin(), h.shares.end(), [&](const auto& s) { return s.first == ruleId; });
    // The shard may have no share of this rule yet, which is also why the statement below is an
    // upsert.
    if (it == h.shares.end())
        h.shares.emplace_back(ruleId, left);
    else
        it->second = left;
    db.Prepare("INSERT INTO map_reward_shares(map_id, shard, rule_id, left_count) VALUES (?, ?, ?, ?) "
               "ON CONFLICT(map_id, shard, rule_id) DO UPDATE SET left_count = excluded.left_count")
        ->Bind(1, mapId)
        .Bind(2, h.stamp.shard)
        .Bind(3, ruleId)
        .Bind(4, left)
        .Defer();
}

} // namespace pixora::server
