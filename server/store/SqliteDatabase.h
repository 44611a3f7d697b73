#pragma once

#include "server/store/Database.h"

#include <optional>

struct sqlite3;

namespace pixora::server {

// One SQLite connection to a database file, in WAL mode with foreign keys on.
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
    void OverwriteByte(std::string_view table, std::string_view column, int64_t rowId, int64_t index,
                       uint8_t value) override;
    bool ReplaceByte(std::string_view table, std::string_view column, int64_t rowId, int64_t index,
                     uint8_t expected, uint8_t value) override;

    sqlite3* Handle() const { return db; }

protected:
    std::unique_ptr<Statement> Compile(std::string_view sql) override;

private:
    // Writes the byte when it holds `expected`, or always without one.
    bool ReplaceByte(std::string_view table, std::string_view column, int64_t rowId, int64_t index,
                     std::optional<uint8_t> expected, uint8_t value);

    sqlite3* db = nullptr;
};

} // namespace pixora::server
