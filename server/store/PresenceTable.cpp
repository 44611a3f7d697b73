/*
 * Keeps one row per player with the last sighting, and turns a row into an ended play session when
 * its player changes map, falls idle or is pruned. Put writes sightings; Unpersisted lists rows
 * whose sighting is newer than their persisted_at, and MarkPersisted settles them. Prune deletes
 * only settled rows, so one still waiting to be persisted outlives the cutoff.
 */
#include "server/store/PresenceTable.h"

#include "server/store/Database.h"
#include "server/store/PositionTable.h"
#include "server/store/SessionTable.h"

namespace pixora::server {

namespace {

constexpr const char* selectRow =
    "SELECT user_id, map_id, last_seen, persisted_at, trail, since FROM presence ";

// Reads columns by position, so it must match the column order of selectRow. idleBefore is not
// stored and stays 0.
PresenceTable::Row ReadRow(const Statement& q) {
    PresenceTable::Row row;
    row.userId = static_cast<int>(q.Int(0));
    row.mapId = static_cast<int>(q.Int(1));
    row.lastSeen = q.Real(2);
    row.persistedAt = q.Real(3);
    // A trail that cannot be decoded becomes a default one, so the sighting itself is still
    // returned.
    row.trail = PositionTable::Decode(q.Text(4)).value_or(PositionTrail{});
    // Rows from before sessions were kept began at their sighting.
    row.since = q.Real(5) > 0 ? q.Real(5) : row.lastSeen;
    return row;
}

std::vector<PresenceTable::Row> ReadRows(Query& q) {
    std::vector<PresenceTable::Row> rows;
    while (q->Step())
        rows.push_back(ReadRow(*q));
    return rows;
}

} // namespace

// The two statements must keep their order: the first reads the stored row to close its session,
// the second overwrites that row.
void PresenceTable::Put(const Row& row) {
    // A session ends where the sighting before this one was; one that comes
    // in late (older than the stored one) ends nothing.
    db.Prepare("INSERT INTO play_sessions(user_id, map_id, started_at, ended_at, reason) "
               "SELECT user_id, map_id, CASE WHEN since > 0 THEN since ELSE last_seen END, last_seen, "
               "CASE WHEN map_id <> ?2 THEN 'map_changed' ELSE 'idle' END FROM presence "
               "WHERE user_id = ?1 AND (map_id <> ?2 OR last_seen < ?3) AND last_seen <= ?4")
        ->Bind(1, row.userId)
        .Bind(2, row.mapId)
        .Bind(3, row.idleBefore)
        .Bind(4, row.lastSeen)
        .Defer();
    // With a stored since of 40 and last_seen of 100, a sighting at 190 on the same map keeps
    // since at 40 if idleBefore is 90. If idleBefore is 130, since becomes 190, and the statement
    // above has logged the session 40 to 100. The conditions of both statements must agree, or a
    // session would be logged without a new one starting.
    db.Prepare(
          "INSERT INTO presence(user_id, map_id, last_seen, persisted_at, trail, since) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?3) "
          "ON CONFLICT(user_id) DO UPDATE SET "
          "since = CASE WHEN presence.last_seen > excluded.last_seen THEN presence.since "
          "WHEN presence.map_id <> excluded.map_id OR presence.last_seen < ?6 THEN excluded.last_seen "
          "ELSE presence.since END, "
          "map_id = excluded.map_id, trail = excluded.trail, "
          "last_seen = CASE WHEN excluded.last_seen > presence.last_seen THEN excluded.last_seen "
          "ELSE presence.last_seen END, "
          "persisted_at = CASE WHEN excluded.persisted_at > presence.persisted_at THEN excluded.persisted_at "
          "ELSE presence.persisted_at END")
        ->Bind(1, row.userId)
        .Bind(2, row.mapId)
        .Bind(3, row.lastSeen)
        .Bind(4, row.persistedAt)
        .Bind(5, PositionTable::Encode(row.trail))
        .Bind(6, row.idleBefore)
        .Defer();
}

Query PresenceTable::ByUser(int userId) {
    static const std::string byUser = std::string(selectRow) + "WHERE user_id = ?";
    auto q = db.Prepare(byUser);
    q->Bind(1, userId);
    return q;
}

void PresenceTable::PrefetchFind(int userId) {
    ByUser(userId)->Send();
}

// user_id is the primary key of presence, so a single step reads all there is.
std::optional<PresenceTable::Row> PresenceTable::Find(int userId) {
    auto q = ByUser(userId);
    if (!q->Step())
        return std::nullopt;
    return ReadRow(*q);
}

std::vector<PresenceTable::Row> PresenceTable::OnMap(int mapId, double since) {
    auto q = db.Prepare(std::string(selectRow) + "WHERE map_id = ? AND last_seen >= ? ORDER BY user_id");
    q->Bind(1, mapId).Bind(2, since);
    return ReadRows(q);
}

// Uses the same condition as OnMap, with `since` itself included, so both agree on who is present.
int PresenceTable::CountOnMap(int mapId, double since) {
    auto q = db.Prepare("SELECT count(*) FROM presence WHERE map_id = ? AND last_seen >= ?");
    q->Bind(1, mapId).Bind(2, since);
    return q->Step() ? static_cast<int>(q->Int(0)) : 0;
}

std::vector<PresenceTable::Row> PresenceTable::Unpersisted() {
    auto q = db.Prepare(std::string(selectRow) + "WHERE persisted_at < last_seen ORDER BY user_id");
    return ReadRows(q);
}

// Marking with the time that was saved, not the current one, matters: if 200 was saved and a
// sighting at 210 came in meanwhile, the row stays in Unpersisted.
void PresenceTable::MarkPersisted(int userId, double at) {
    db.Prepare("UPDATE presence SET persisted_at = ?1 WHERE user_id = ?2 AND persisted_at < ?1")
        ->Bind(1, at)
        .Bind(2, userId)
        .Defer();
}

void PresenceTable::Prune(double before) {
    // The rows this deletes, read by the delete itself: of two servers pruning
    // at once only one gets each row, so no session is added twice.
    auto q = db.Prepare("DELETE FROM presence WHERE last_seen < ? AND persisted_at >= last_seen "
                        "RETURNING user_id, map_id, since, last_seen");
    q->Bind(1, before);
    // The delete is read to its end before the first session is inserted, so the two statements
    // never interleave.
    std::vector<SessionTable::Row> ended;
    while (q->Step())
        ended.push_back({static_cast<int>(q->Int(0)), static_cast<int>(q->Int(1)),
                         q->Real(2) > 0 ? q->Real(2) : q->Real(3), q->Real(3), SessionTable::idle});
    SessionTable sessions(db);
    for (const SessionTable::Row& session : ended)
        sessions.Add(session);
}

} // namespace pixora::server
