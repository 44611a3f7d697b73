#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pixora::server {

class Database;

// Brings a database to the schema this build expects. Each migration runs
// once, in order, inside its own transaction together with the version bump,
// so a database is always at one whole version. The schema is written once,
// in SQLite's words; for PostgreSQL the few type names that differ are
// mapped (ForPostgres), so both engines always have the same tables.
class SchemaMigrator {
public:
    // The statements of each version, oldest first; version N is entry N-1.
    static const std::vector<std::vector<std::string_view>>& Migrations();
    static int LatestVersion() { return static_cast<int>(Migrations().size()); }

    // Returns the version the file was at before. Throws StoreError when the
    // file was written by a newer build (a downgrade would lose data).
    // Stops at `upTo` when given (a test's database of an older layout).
    static int Migrate(Database& db, int upTo = LatestVersion());
    static int CurrentVersion(Database& db);

    // One schema statement in PostgreSQL's words: INTEGER PRIMARY KEY as an
    // identity column, INTEGER as BIGINT, REAL as DOUBLE PRECISION, BLOB as
    // BYTEA, and no WITHOUT ROWID.
    static std::string ForPostgres(std::string_view sql);
};

} // namespace pixora::server
