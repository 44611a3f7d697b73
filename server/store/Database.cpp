/*
 * Picks the engine from the form of the address and hands out compiled statements from a cache
 * that belongs to the connection.
 */
#include "server/store/Database.h"

#include "server/store/PgDatabase.h"
#include "server/store/SqliteDatabase.h"

namespace pixora::server {

bool Database::IsPostgresAddress(std::string_view where) {
    return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

std::unique_ptr<Database> Database::Open(const std::string& where, Mode mode, Durability durability) {
    // Durability only reaches SQLite; the PostgreSQL connection is opened without it.
    if (IsPostgresAddress(where))
        return std::make_unique<PgDatabase>(where, mode);
    return std::make_unique<SqliteDatabase>(where, mode, durability);
}

Query Database::Prepare(std::string_view sql) {
    auto it = statements.find(sql);
    // Compile runs before the entry is made, so a statement that fails to compile by throwing
    // leaves nothing in the cache.
    if (it == statements.end())
        it = statements.emplace(std::string(sql), Compile(sql)).first;
    return Query(*it->second);
}

} // namespace pixora::server
