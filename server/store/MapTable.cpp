#include "server/store/MapTable.h"

#include "server/store/Database.h"
#include "server/store/StoreError.h"

#include <algorithm>

namespace pixora::server {
namespace {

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

constexpr const char* selectMap =
    "SELECT id, name, x_size, y_size, users, active, available_on, created_at, cells_version FROM maps ";

} // namespace

int MapTable::Insert(const GameMap& map, const std::string& cells) {
    auto q = db.Prepare("INSERT INTO maps(name, x_size, y_size, users, active, available_on, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    q->Bind(1, map.name).Bind(2, map.xSize).Bind(3, map.ySize).Bind(4, map.users).Bind(5, map.active ? 1 : 0);
    q->Bind(6, map.availableOn).Bind(7, map.createdAt).Run();
    int id = static_cast<int>(db.LastInsertId());
    auto chunk = db.Prepare("INSERT INTO map_chunks(map_id, chunk, version, cells) VALUES (?, ?, 0, ?)");
    for (size_t at = 0, n = 0; at < cells.size(); at += chunkCells, ++n) {
        chunk->Bind(1, id).Bind(2, static_cast<int64_t>(n));
        chunk->BindBlob(3, std::string_view(cells).substr(at, chunkCells)).Run();
        chunk->Reset();
    }
    auto rule =
        db.Prepare("INSERT INTO map_rewards(map_id, rule_id, name, code, cap, prob, low, high, left_count) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const RewardRule& r : map.rewards) {
        rule->Bind(1, id).Bind(2, r.id).Bind(3, r.name).Bind(4, r.code).Bind(5, r.cap).Bind(6, r.prob);
        rule->Bind(7, r.low).Bind(8, r.high).Bind(9, r.left).Run();
        rule->Reset();
    }
    return id;
}

std::vector<RewardRule> MapTable::Rules(int mapId) {
    auto q = db.Prepare("SELECT rule_id, name, code, cap, prob, low, high, left_count FROM map_rewards "
                        "WHERE map_id = ? ORDER BY rule_id");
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
    if (auto cached = cache.Find(id, version)) {
        map->rewards = cached->rules;
        if (cells)
            *cells = std::move(cached);
    } else {
        map->rewards = Rules(id);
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
    for (GameMap& map : maps)
        map.rewards = Rules(map.id);
    return maps;
}

int MapTable::Count() {
    auto q = db.Prepare("SELECT count(*) FROM maps");
    return q->Step() ? static_cast<int>(q->Int(0)) : 0;
}

void MapTable::SetActive(int id, bool active) {
    db.Prepare("UPDATE maps SET active = ? WHERE id = ?")->Bind(1, active ? 1 : 0).Bind(2, id).Run();
}

bool MapTable::Lock(int mapId, RowLock wait) {
    const std::string_view clause = db.LockClause(wait);
    // An engine with one writer at a time needs no lock.
    if (clause.empty() || std::find(locked.begin(), locked.end(), mapId) != locked.end())
        return true;
    auto q = db.Prepare("SELECT id FROM maps WHERE id = ?" + std::string(clause));
    q->Bind(1, mapId);
    if (!q->Step())
        return false;
    locked.push_back(mapId);
    return true;
}

void MapTable::SetRuleLeft(int mapId, int ruleId, int left) {
    db.Prepare("UPDATE map_rewards SET left_count = ? WHERE map_id = ? AND rule_id = ?")
        ->Bind(1, left)
        .Bind(2, mapId)
        .Bind(3, ruleId)
        .Defer();
    // The cached reward table goes with the cells' version.
    NextVersion(mapId);
}

Query MapTable::VersionOf(int mapId) {
    auto q = db.Prepare("SELECT cells_version FROM maps WHERE id = ?");
    q->Bind(1, mapId);
    return q;
}

std::optional<int64_t> MapTable::Version(int mapId) {
    auto q = VersionOf(mapId);
    if (!q->Step())
        return std::nullopt;
    return q->Int(0);
}

void MapTable::PrefetchCells(int mapId) {
    VersionOf(mapId)->Send();
}

std::shared_ptr<const MapCells> MapTable::Cells(int mapId) {
    int64_t version = 0;
    {
        auto q = VersionOf(mapId);
        if (!q->Step())
            return nullptr;
        version = q->Int(0);
    }
    std::shared_ptr<const MapCells> latest = cache.Latest(mapId);
    if (latest && latest->version == version)
        return latest;
    // Cells of an older version are brought up to date; newer ones (another
    // reader's later snapshot) are of no use to this one.
    std::shared_ptr<MapCells> cells =
        ReadCells(mapId, version, latest && latest->version < version ? latest.get() : nullptr);
    if (fillsCache)
        cache.Put(mapId, cells);
    return cells;
}

std::shared_ptr<MapCells> MapTable::ReadCells(int mapId, int64_t version, const MapCells* older) {
    auto cells = older ? std::make_shared<MapCells>(*older) : std::make_shared<MapCells>();
    cells->version = version;
    std::vector<std::pair<int64_t, std::string>> changed;
    {
        auto q = older ? db.Prepare("SELECT chunk, cells FROM map_chunks WHERE map_id = ? AND version > ?")
                       : db.Prepare("SELECT chunk, cells FROM map_chunks WHERE map_id = ? ORDER BY chunk");
        q->Bind(1, mapId);
        if (older)
            q->Bind(2, older->version);
        while (q->Step())
            changed.emplace_back(q->Int(0), q->Blob(1));
    }
    if (older) {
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
    auto q = CellAt(mapId, x, y);
    if (!q->Step())
        return std::nullopt;
    return static_cast<uint8_t>(q->Int(0));
}

void MapTable::SetCell(int mapId, int64_t index, uint8_t value) {
    // The row takes the version this change moves the map to.
    NextVersion(mapId);
    db.Prepare("UPDATE map_chunks SET cells = set_byte(cells, CAST(? AS INTEGER), CAST(? AS INTEGER)), "
               "version = (SELECT cells_version FROM maps WHERE id = ?) WHERE map_id = ? AND chunk = ?")
        ->Bind(1, index % chunkCells)
        .Bind(2, static_cast<int64_t>(value))
        .Bind(3, mapId)
        .Bind(4, mapId)
        .Bind(5, index / chunkCells)
        .Defer();
}

bool MapTable::ReplaceCell(int mapId, int64_t index, uint8_t expected, uint8_t value) {
    NextVersion(mapId);
    auto q =
        db.Prepare("UPDATE map_chunks SET cells = set_byte(cells, CAST(? AS INTEGER), CAST(? AS INTEGER)), "
                   "version = (SELECT cells_version FROM maps WHERE id = ?) "
                   "WHERE map_id = ? AND chunk = ? AND get_byte(cells, CAST(? AS INTEGER)) = ?");
    q->Bind(1, index % chunkCells).Bind(2, static_cast<int64_t>(value)).Bind(3, mapId).Bind(4, mapId);
    q->Bind(5, index / chunkCells).Bind(6, index % chunkCells).Bind(7, static_cast<int64_t>(expected)).Run();
    return db.Changes() == 1;
}

void MapTable::NextVersion(int mapId) {
    db.Prepare("UPDATE maps SET cells_version = cells_version + 1 WHERE id = ?")->Bind(1, mapId).Defer();
}

} // namespace pixora::server
