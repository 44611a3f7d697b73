#pragma once

#include "server/store/Database.h"

struct sqlite3;

namespace pixora::server {

// One SQLite connection to a database file, in WAL mode with foreign keys on,
// with get_byte(blob, i) and set_byte(blob, i, v) as PostgreSQL has them.
class SqliteDatabase final : public Database {
public:
    // Opens (and for ReadWrite creates) the file. Throws StoreError when the
    // file cannot be opened.
    SqliteDatabase(const std::string& path, Mode mode, Durability durability);
    ~SqliteDatabase() override;

    Engine Kind() const override { return Engine::Sqlite; }
    void Execute(std::string_view sql) override;
    void Begin(TransactionKind kind) override;
    void Commit() override;
    void Rollback() override;
    int64_t LastInsertId() override;
    int Changes() const override;

    sqlite3* Handle() const { return db; }

protected:
    std::unique_ptr<Statement> Compile(std::string_view sql) override;

private:
    sqlite3* db = nullptr;
};

} // namespace pixora::server
