/*
 * Appends events to one table and reads them back by row id, so the order of insertion decides
 * what counts as newest and received_at is stored but never consulted here.
 */
#include "server/store/AnalyticsTable.h"

#include "server/store/Database.h"

namespace pixora::server {

void AnalyticsTable::Add(std::string_view kind, std::string_view userId, std::string_view eventJson,
                         double at) {
    db.Prepare("INSERT INTO analytics_events(received_at, kind, user_id, event) VALUES (?, ?, ?, ?)")
        ->Bind(1, at)
        .Bind(2, kind)
        .Bind(3, userId)
        .Bind(4, eventJson)
        .Run();
}

int64_t AnalyticsTable::Count() {
    auto q = db.Prepare("SELECT count(*) FROM analytics_events");
    return q->Step() ? q->Int(0) : 0;
}

// Cuts by id instead of counting rows: with ids 1 to 10 and keep 3, ids up to 7 go. Gaps in the
// ids leave fewer rows, and on an empty table max(id) is NULL, so nothing matches.
void AnalyticsTable::TrimTo(int64_t keep) {
    db.Prepare("DELETE FROM analytics_events WHERE id <= (SELECT max(id) FROM analytics_events) - ?")
        ->Bind(1, keep)
        .Run();
}

std::vector<AnalyticsTable::Row> AnalyticsTable::Latest(int64_t count) {
    // The inner query must sort downwards for LIMIT to pick the newest rows; the outer one turns
    // them back.
    auto q = db.Prepare("SELECT kind, user_id, event FROM (SELECT id, kind, user_id, event FROM "
                        "analytics_events ORDER BY id DESC LIMIT ?) AS newest ORDER BY id");
    q->Bind(1, count);
    std::vector<Row> rows;
    while (q->Step())
        rows.push_back({q->Text(0), q->Text(1), q->Text(2)});
    return rows;
}

} // namespace pixora::server
