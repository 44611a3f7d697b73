#include "server/store/SqliteDatabase.h"

#include "server/store/SqliteStatement.h"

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

SqliteDatabase::SqliteDatabase(const std::string& path, Mode mode, Durability durability) : Database(path) {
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

SqliteDatabase::~SqliteDatabase() {
    ForgetStatements();
    sqlite3_close(db);
}

std::unique_ptr<Statement> SqliteDatabase::Compile(std::string_view sql) {
    return std::make_unique<SqliteStatement>(db, sql);
}

void SqliteDatabase::Execute(std::string_view sql) {
    SqliteStatement statement(db, sql);
    statement.Run();
}

void SqliteDatabase::Begin(TransactionKind kind) {
    // IMMEDIATE takes the write lock up front, so a writer never finds out
    // half-way through that another connection got there first.
    const bool reads = kind == TransactionKind::Read || kind == TransactionKind::Single;
    Prepare(reads ? "BEGIN" : "BEGIN IMMEDIATE")->Run();
}

void SqliteDatabase::Commit() {
    Prepare("COMMIT")->Run();
}

void SqliteDatabase::Rollback() {
    Prepare("ROLLBACK")->Run();
}

int64_t SqliteDatabase::LastInsertId() {
    return sqlite3_last_insert_rowid(db);
}

int SqliteDatabase::Changes() const {
    return sqlite3_changes(db);
}

void SqliteDatabase::OverwriteByte(std::string_view table, std::string_view column, int64_t rowId,
                                   int64_t index, uint8_t value) {
    ReplaceByte(table, column, rowId, index, std::nullopt, value);
}

bool SqliteDatabase::ReplaceByte(std::string_view table, std::string_view column, int64_t rowId,
                                 int64_t index, uint8_t expected, uint8_t value) {
    return ReplaceByte(table, column, rowId, index, std::optional<uint8_t>(expected), value);
}

// One writer at a time: nothing can change the byte between its read and
// its write.
bool SqliteDatabase::ReplaceByte(std::string_view table, std::string_view column, int64_t rowId,
                                 int64_t index, std::optional<uint8_t> expected, uint8_t value) {
    const std::string tableName(table), columnName(column);
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", tableName.c_str(), columnName.c_str(), rowId, 1, &blob) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_blob_close(blob);
        throw StoreError("cannot open " + tableName + "." + columnName + " of row " + std::to_string(rowId) +
                         ": " + message);
    }
    int rc = SQLITE_RANGE;
    bool replaced = false;
    if (index >= 0 && index < sqlite3_blob_bytes(blob)) {
        uint8_t held = 0;
        rc = expected ? sqlite3_blob_read(blob, &held, 1, static_cast<int>(index)) : SQLITE_OK;
        if (rc == SQLITE_OK && (!expected || held == *expected)) {
            rc = sqlite3_blob_write(blob, &value, 1, static_cast<int>(index));
            replaced = true;
        }
    }
    sqlite3_blob_close(blob);
    if (rc != SQLITE_OK)
        throw StoreError("cannot write byte " + std::to_string(index) + " of " + tableName + "." +
                         columnName + " of row " + std::to_string(rowId));
    return replaced;
}

} // namespace pixora::server
