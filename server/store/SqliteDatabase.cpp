#include "server/store/SqliteDatabase.h"

#include "server/store/SqliteStatement.h"

#include "server/store/StoreError.h"

#include <sqlite3.h>

#include <cstring>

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

// The blob and the index i of get_byte and set_byte, or an error (as on
// PostgreSQL) when i lies outside the blob.
const unsigned char* BlobAndIndex(sqlite3_context* context, sqlite3_value** args, int& size,
                                  sqlite3_int64& index) {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(args[0]));
    size = sqlite3_value_bytes(args[0]);
    index = sqlite3_value_int64(args[1]);
    if (index >= 0 && index < size)
        return bytes;
    sqlite3_result_error(context, "index out of valid range", -1);
    return nullptr;
}

// get_byte(blob, i): the byte at i, as an integer.
void GetByte(sqlite3_context* context, int, sqlite3_value** args) {
    int size = 0;
    sqlite3_int64 index = 0;
    if (const unsigned char* bytes = BlobAndIndex(context, args, size, index))
        sqlite3_result_int(context, bytes[index]);
}

// set_byte(blob, i, v): a copy of the blob with the byte at i set to v.
void SetByte(sqlite3_context* context, int, sqlite3_value** args) {
    int size = 0;
    sqlite3_int64 index = 0;
    const unsigned char* bytes = BlobAndIndex(context, args, size, index);
    if (!bytes)
        return;
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc(size));
    if (!copy) {
        sqlite3_result_error_nomem(context);
        return;
    }
    std::memcpy(copy, bytes, static_cast<size_t>(size));
    copy[index] = static_cast<unsigned char>(sqlite3_value_int(args[2]));
    sqlite3_result_blob(context, copy, size, sqlite3_free);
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
    constexpr int functionFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "get_byte", 2, functionFlags, nullptr, &GetByte, nullptr, nullptr);
    sqlite3_create_function(db, "set_byte", 3, functionFlags, nullptr, &SetByte, nullptr, nullptr);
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

} // namespace pixora::server
