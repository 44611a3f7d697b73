/*
 * Counts sign-in failures per kind and key in windows that open at the first count and restart
 * once windowSeconds have passed.
 */
#include "server/store/SignInTable.h"

#include "server/store/Database.h"

namespace pixora::server {

// When the window is still open and failures has reached the limit, the WHERE leaves the row
// untouched, so no change is reported and the result is false. With limit 3, window 60 and start
// 100, a fourth call at 130 is refused; at 160 the window restarts with failures 1.
bool SignInTable::CountBelow(Kind kind, std::string_view key, int limit, double now, double windowSeconds) {
    // One statement, so two instances counting at once both count, and the
    // second sees the first's count before it decides.
    db.Prepare("INSERT INTO sign_in_windows(kind, key, start, failures) VALUES (?1, ?2, ?3, 1) "
               "ON CONFLICT(kind, key) DO UPDATE SET "
               "failures = CASE WHEN ?3 - sign_in_windows.start >= ?4 THEN 1 ELSE sign_in_windows.failures + "
               "1 END, "
               "start = CASE WHEN ?3 - sign_in_windows.start >= ?4 THEN ?3 ELSE sign_in_windows.start END "
               "WHERE ?3 - sign_in_windows.start >= ?4 OR sign_in_windows.failures < ?5")
        ->Bind(1, static_cast<int>(kind))
        .Bind(2, key)
        .Bind(3, now)
        .Bind(4, windowSeconds)
        .Bind(5, limit)
        .Run();
    // Must directly follow the statement above, whose change count it reads.
    return db.Changes() > 0;
}

// The count stops at 0, and the window's start is kept.
void SignInTable::GiveBack(Kind kind, std::string_view key) {
    db.Prepare(
          "UPDATE sign_in_windows SET failures = failures - 1 WHERE kind = ? AND key = ? AND failures > 0")
        ->Bind(1, static_cast<int>(kind))
        .Bind(2, key)
        .Run();
}

void SignInTable::Clear(Kind kind, std::string_view key) {
    db.Prepare("DELETE FROM sign_in_windows WHERE kind = ? AND key = ?")
        ->Bind(1, static_cast<int>(kind))
        .Bind(2, key)
        .Run();
}

void SignInTable::Prune(double before) {
    db.Prepare("DELETE FROM sign_in_windows WHERE start < ?")->Bind(1, before).Run();
}

} // namespace pixora::server
