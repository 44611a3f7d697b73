/*
 * Reads and writes the pixels table, one row per Mining, and adds rows to fruit_pickups. Reads
 * share one column list and turn rows into Mining values through ReadMining. Several queries come
 * as a builder used by both a Prefetch method, which only sends it, and a reading method, which
 * steps through it. Both must be given equal arguments, since rows sent ahead are matched by their
 * bound values. Update is deferred, while the inserts run at once because their callers need the
 * new id.
 */
#include "server/store/PixelTable.h"

#include "server/store/Database.h"
#include "server/store/StoreError.h"

#include <string>

namespace pixora::server {
namespace {

// ReadMining reads these columns by position, so a change of order here must be made there too.
constexpr const char* selectMining = "SELECT id, map_id, x, y, user_id, layer, starts_at, ends_at, reduced, "
                                     "settled, reward_rule, quantity FROM pixels ";

Mining ReadMining(const Statement& row) {
    Mining m;
    m.id = row.Int(0);
    m.mapId = static_cast<int>(row.Int(1));
    m.x = static_cast<int>(row.Int(2));
    m.y = static_cast<int>(row.Int(3));
    m.userId = static_cast<int>(row.Int(4));
    m.layer = static_cast<int>(row.Int(5));
    m.startsAt = row.Real(6);
    m.endsAt = row.Real(7);
    m.reducedSeconds = row.Real(8);
    m.settled = row.Int(9) != 0;
    // A NULL reward_rule, which Update writes for an unsettled mining, reads back as 0.
    m.rewardRuleId = row.IsNull(10) ? 0 : static_cast<int>(row.Int(10));
    m.quantity = static_cast<int>(row.Int(11));
    return m;
}

} // namespace

// Writes only the seven starting columns; the others are left to the table's defaults. RETURNING
// delivers the id as the statement's single row.
int64_t PixelTable::Insert(const Mining& m) {
    auto q = db.Prepare("INSERT INTO pixels(map_id, x, y, user_id, layer, starts_at, ends_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id");
    q->Bind(1, m.mapId).Bind(2, m.x).Bind(3, m.y).Bind(4, m.userId).Bind(5, m.layer).Bind(6, m.startsAt);
    q->Bind(7, m.endsAt);
    if (!q->Step())
        throw StoreError("a new pixel got no id");
    return q->Int(0);
}

// One text and one order of values for PrefetchFind and Find, so the rows asked for by the first
// can serve the second.
Query PixelTable::AtCell(int mapId, int x, int y) {
    static const std::string atCell = std::string(selectMining) + "WHERE map_id = ? AND x = ? AND y = ?";
    auto q = db.Prepare(atCell);
    q->Bind(1, mapId).Bind(2, x).Bind(3, y);
    return q;
}

void PixelTable::PrefetchFind(int mapId, int x, int y) {
    AtCell(mapId, x, y)->Send();
}

std::optional<Mining> PixelTable::Find(int mapId, int x, int y) {
    auto q = AtCell(mapId, x, y);
    // Reads the first row only; no row means no pixel at that cell.
    if (!q->Step())
        return std::nullopt;
    return ReadMining(*q);
}

std::vector<Mining> PixelTable::SettledOnMapSince(int mapId, const std::vector<MapStamp>* moved) {
    // An empty list means nothing moved and needs no query, whereas a null pointer drops the
    // condition and returns every settled mining of the map.
    if (moved && moved->empty())
        return {};
    auto q =
        db.Prepare(std::string(selectMining) + "WHERE map_id = ? AND settled = 1" +
                   (moved ? " AND " + MapVersion::PassesSql(moved->size(), "settled_shard", "settled_version")
                          : std::string()) +
                   " ORDER BY settled_shard, settled_version, id");
    q->Bind(1, mapId);
    // Parameter 1 is the map, so the values of the moved condition start at 2.
    if (moved)
        MapVersion::BindPasses(*q, 2, *moved);
    std::vector<Mining> minings;
    while (q->Step())
        minings.push_back(ReadMining(*q));
    return minings;
}

std::vector<Mining> PixelTable::UnsettledOnMap(int mapId) {
    auto q = db.Prepare(std::string(selectMining) + "WHERE map_id = ? AND settled = 0 ORDER BY id");
    q->Bind(1, mapId);
    std::vector<Mining> minings;
    while (q->Step())
        minings.push_back(ReadMining(*q));
    return minings;
}

// Covers the player's minings on all maps, those ending soonest first, with id settling equal
// times.
Query PixelTable::UnsettledOf(int userId) {
    static const std::string unsettledOf =
        std::string(selectMining) + "WHERE user_id = ? AND settled = 0 ORDER BY ends_at, id";
    auto q = db.Prepare(unsettledOf);
    q->Bind(1, userId);
    return q;
}

void PixelTable::PrefetchUnsettled(int userId) {
    UnsettledOf(userId)->Send();
}

std::vector<Mining> PixelTable::Unsettled(int userId) {
    auto q = UnsettledOf(userId);
    std::vector<Mining> minings;
    while (q->Step())
        minings.push_back(ReadMining(*q));
    return minings;
}

// The map and the player are checked separately, so a due mining of the player on another map
// counts too. The numbered parameters let ?3 serve both halves with one bind. The end is
// inclusive: a mining ending at 100 is due when now is 100.
bool PixelTable::HasDue(int mapId, int userId, double now) {
    auto q =
        db.Prepare("SELECT EXISTS(SELECT 1 FROM pixels WHERE settled = 0 AND map_id = ?1 AND ends_at <= ?3) "
                   "OR EXISTS(SELECT 1 FROM pixels WHERE settled = 0 AND user_id = ?2 AND ends_at <= ?3)");
    q->Bind(1, mapId).Bind(2, userId).Bind(3, now);
    return q->Step() && q->Int(0) != 0;
}

Query PixelTable::DueOnMap(int mapId, double now) {
    auto q =
        db.Prepare("SELECT EXISTS(SELECT 1 FROM pixels WHERE settled = 0 AND map_id = ? AND ends_at <= ?)");
    q->Bind(1, mapId).Bind(2, now);
    return q;
}

// The time is one of the bound values, so HasDueOnMap must get the very same now. Prefetching with
// 100.0 and asking with 100.5 sends the query again.
void PixelTable::PrefetchHasDueOnMap(int mapId, double now) {
    DueOnMap(mapId, now)->Send();
}

bool PixelTable::HasDueOnMap(int mapId, double now) {
    auto q = DueOnMap(mapId, now);
    return q->Step() && q->Int(0) != 0;
}

// The inner query picks the players by what is due on this map, but the outer one has no map
// condition, so their ended minings on other maps come along. The first value belongs to the outer
// ends_at, the other three to playersDueOnMap, in the order of its placeholders.
Query PixelTable::EndedOfPlayersDue(int mapId, double now, int slice) {
    static const std::string ended = std::string(selectMining) +
                                     "WHERE settled = 0 AND ends_at <= ? AND user_id IN (" + playersDueOnMap +
                                     ") ORDER BY user_id, ends_at, id";
    auto q = db.Prepare(ended);
    q->Bind(1, now).Bind(2, mapId).Bind(3, now).Bind(4, slice);
    return q;
}

void PixelTable::PrefetchEndedOfPlayersDueOnMap(int mapId, double now, int slice) {
    EndedOfPlayersDue(mapId, now, slice)->Send();
}

// Rows are sorted by player first, so each player's minings stand together, in the order they
// ended.
std::vector<Mining> PixelTable::EndedOfPlayersDueOnMap(int mapId, double now, int slice) {
    auto q = EndedOfPlayersDue(mapId, now, slice);
    std::vector<Mining> minings;
    while (q->Step())
        minings.push_back(ReadMining(*q));
    return minings;
}

// Finds the row by id and leaves its map, cell, player and layer as they are. Being deferred, it
// reads no answer here, so a failure shows up only when the queued command is sent.
void PixelTable::Update(const Mining& m, MapStamp settledAt) {
    auto q =
        db.Prepare("UPDATE pixels SET starts_at = ?, ends_at = ?, reduced = ?, settled = ?, reward_rule = ?, "
                   "quantity = ?, settled_shard = ?, settled_version = ? WHERE id = ?");
    q->Bind(1, m.startsAt).Bind(2, m.endsAt).Bind(3, m.reducedSeconds).Bind(4, m.settled ? 1 : 0);
    if (m.settled)
        q->Bind(5, m.rewardRuleId);
    else
        q->BindNull(5);
    // An unsettled mining must not carry a settling stamp, so whatever the caller passed is
    // replaced by the default one.
    if (!m.settled)
        settledAt = {};
    q->Bind(6, m.quantity).Bind(7, settledAt.shard).Bind(8, settledAt.version).Bind(9, m.id).Defer();
}

// Adds a row on each call and runs at once, since the id comes back through RETURNING.
int64_t PixelTable::InsertFruitPickup(int mapId, int x, int y, int userId, int quantity, double at) {
    auto q = db.Prepare("INSERT INTO fruit_pickups(map_id, x, y, user_id, quantity, at) VALUES (?, ?, ?, ?, "
                        "?, ?) RETURNING id");
    q->Bind(1, mapId).Bind(2, x).Bind(3, y).Bind(4, userId).Bind(5, quantity).Bind(6, at);
    if (!q->Step())
        throw StoreError("a new fruit pickup got no id");
    return q->Int(0);
}

} // namespace pixora::server
