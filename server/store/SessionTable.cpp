/*
 * Logs ended play sessions and reads them back per player; rows stay until Prune is called with a
 * cutoff.
 */
#include "server/store/SessionTable.h"

#include "server/store/Database.h"

namespace pixora::server {

void SessionTable::Add(const Row& row) {
    db.Prepare(
          "INSERT INTO play_sessions(user_id, map_id, started_at, ended_at, reason) VALUES (?, ?, ?, ?, ?)")
        ->Bind(1, row.userId)
        .Bind(2, row.mapId)
        .Bind(3, row.startedAt)
        .Bind(4, row.endedAt)
        .Bind(5, row.reason)
        .Run();
}

// The query leaves out user_id, so each row takes it from the argument.
std::vector<SessionTable::Row> SessionTable::Latest(int userId, int limit) {
    auto q = db.Prepare("SELECT map_id, started_at, ended_at, reason FROM play_sessions WHERE user_id = ? "
                        "ORDER BY ended_at DESC LIMIT ?");
    q->Bind(1, userId).Bind(2, limit);
    std::vector<Row> rows;
    while (q->Step())
        rows.push_back({userId, static_cast<int>(q->Int(0)), q->Real(1), q->Real(2), q->Text(3)});
    return rows;
}

// The cutoff is the caller's to compute; keepSeconds is not applied here. A session that ended
// exactly at `before` stays.
void SessionTable::Prune(double before) {
    db.Prepare("DELETE FROM play_sessions WHERE ended_at < ?")->Bind(1, before).Run();
}

} // namespace pixora::server
