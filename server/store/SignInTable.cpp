/*
 * Keeps a failure count and a start time per kind and key. Count opens, extends or restarts a
 * window in one upsert, Find reads it, and Clear and Prune delete rows.
 */
#include "server/store/SignInTable.h"

#include "server/store/Database.h"

namespace pixora::server {

// Returns the window as stored, even one that has run out, so the caller must compare its start
// with the current time.
std::optional<SignInTable::Window> SignInTable::Find(Kind kind, std::string_view key) {
    auto q = db.Prepare("SELECT start, failures FROM sign_in_windows WHERE kind = ? AND key = ?");
    q->Bind(1, static_cast<int>(kind)).Bind(2, key);
    if (!q->Step())
        return std::nullopt;
    return Window{q->Real(0), static_cast<int>(q->Int(1))};
}

// With a start of 100 and 60 seconds, a failure at 130 adds one, while one at 160 resets the count
// to 1 and the start to 160. Both CASEs see the old start, so their order doesn't matter.
void SignInTable::Count(Kind kind, std::string_view key, double now, double windowSeconds) {
    // One statement, so two instances counting at once both count.
    db.Prepare("INSERT INTO sign_in_windows(kind, key, start, failures) VALUES (?1, ?2, ?3, 1) "
               "ON CONFLICT(kind, key) DO UPDATE SET "
               "failures = CASE WHEN ?3 - sign_in_windows.start >= ?4 THEN 1 ELSE sign_in_windows.failures + "
               "1 END, "
               "start = CASE WHEN ?3 - sign_in_windows.start >= ?4 THEN ?3 ELSE sign_in_windows.start END")
        ->Bind(1, static_cast<int>(kind))
        .Bind(2, key)
        .Bind(3, now)
        .Bind(4, windowSeconds)
        .Run();
}

void SignInTable::Clear(Kind kind, std::string_view key) {
    db.Prepare("DELETE FROM sign_in_windows WHERE kind = ? AND key = ?")
        ->Bind(1, static_cast<int>(kind))
        .Bind(2, key)
        .Run();
}

// `before` is compared with the start of a window.
void SignInTable::Prune(double before) {
    db.Prepare("DELETE FROM sign_in_windows WHERE start < ?")->Bind(1, before).Run();
}

} // namespace pixora::server
