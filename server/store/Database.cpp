#include "server/store/Database.h"

#include "server/store/StoreError.h"

#include <sqlite3.h>

namespace pixora::server {

namespace {

// SQLite counts every allocation under one process-wide mutex unless told
// not to; with many readers at once that mutex is the busiest lock of the
// server. The setting must come before the library initialises itself,
// so it is made once before the first connection opens.
void ConfigureLibraryOnce() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

} // namespace

Database::Database(const std::string& path, Mode mode, Durability durability) : path(path) {
    ConfigureLibraryOnce();
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= mode == Mode::ReadWrite ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        throw StoreError("cannot open database " + path + ": " + message);
    }
    // Writers take turns through one connection, but a reader can still meet
    // a checkpoint; waiting briefly beats failing the request.
    sqlite3_busy_timeout(db, 5000);
    if (mode == Mode::ReadWrite) {
        Execute("PRAGMA journal_mode=WAL");
        // In WAL mode NORMAL keeps every committed transaction across a crash
        // of the process; FULL also across a power loss.
        Execute(durability == Durability::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    }
    Execute("PRAGMA foreign_keys=ON");
}

Database::~Database() {
    statements.clear();
    sqlite3_close(db);
}

Query Database::Prepare(std::string_view sql) {
    auto it = statements.find(sql);
    if (it == statements.end())
        it = statements.emplace(std::string(sql), std::make_unique<Statement>(db, sql)).first;
    return Query(*it->second);
}

void Database::Execute(std::string_view sql) {
    Statement statement(db, sql);
    statement.Run();
}

int64_t Database::LastInsertId() const {
    return sqlite3_last_insert_rowid(db);
}

int Database::Changes() const {
    return sqlite3_changes(db);
}

} // namespace pixora::server
