/*
 * Runs one SQL text on a SQLite connection: prepare, bind, step, copy columns out. A caller binds,
 * steps, reads columns while Step returns true, and resets before binding again, because SQLite
 * refuses a bind on a statement that has been stepped and not reset. A failed prepare, bind or
 * step throws StoreError with SQLite's message and the SQL.
 */
#include "server/store/SqliteStatement.h"

#include "server/store/StoreError.h"

#include <sqlite3.h>

namespace pixora::server {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sqlText) : db(db), sql(sqlText) {
    int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &stmt, nullptr);
    // A throw here skips the destructor, but SQLite sets stmt to null when prepare fails, so there
    // is no statement left to finalize.
    Check(rc, "prepare");
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt);
}

void SqliteStatement::Check(int rc, const char* what) const {
    if (rc != SQLITE_OK)
        throw StoreError(std::string("sqlite ") + what + " failed (" + sqlite3_errmsg(db) + ") in: " + sql);
}

Statement& SqliteStatement::Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt, index, value), "bind");
    return *this;
}

Statement& SqliteStatement::Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt, index, value), "bind");
    return *this;
}

Statement& SqliteStatement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes now, so the caller's buffer may go away before
    // Step.
    Check(sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
          "bind");
    return *this;
}

Statement& SqliteStatement::BindBlob(int index, std::string_view bytes) {
    Check(sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT),
          "bind");
    return *this;
}

Statement& SqliteStatement::BindNull(int index) {
    Check(sqlite3_bind_null(stmt, index), "bind");
    return *this;
}

bool SqliteStatement::Step() {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Check does not fit here, as SQLITE_ROW and SQLITE_DONE are successes that differ from
    // SQLITE_OK.
    throw StoreError(std::string("sqlite step failed (") + sqlite3_errmsg(db) + ") in: " + sql);
}

void SqliteStatement::Reset() {
    sqlite3_reset(stmt);
    // sqlite3_reset keeps the bound values; without this a parameter left unbound would reuse the
    // last run's value instead of NULL.
    sqlite3_clear_bindings(stmt);
}

int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(stmt, column);
}

double SqliteStatement::Real(int column) const {
    return sqlite3_column_double(stmt, column);
}

std::string SqliteStatement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    // Asked after the text, since sqlite3_column_text may convert the value and the count must be
    // that of the converted bytes.
    int size = sqlite3_column_bytes(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

std::string SqliteStatement::Blob(int column) const {
    const void* bytes = sqlite3_column_blob(stmt, column);
    int size = sqlite3_column_bytes(stmt, column);
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both read as
    // empty; IsNull tells them apart.
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(stmt, column) == SQLITE_NULL;
}

} // namespace pixora::server
