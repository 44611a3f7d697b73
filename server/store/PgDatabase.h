#pragma once

#include "server/store/Database.h"

struct pg_conn;
struct pg_result;

namespace pixora::server {

// One connection to a PostgreSQL server. Write transactions run SERIALIZABLE,
// so the rules that read and then write (one pixel mined once, one jam spent
// once, the queue of minings) hold across connections and server instances;
// a transaction that loses a race throws StoreConflict and is run again.
class PgDatabase final : public Database {
public:
    // Connects to a postgresql:// address. Throws StoreError.
    PgDatabase(const std::string& address, Mode mode);
    ~PgDatabase() override;

    Engine Kind() const override { return Engine::Postgres; }
    bool Healthy() const override;
    void Execute(std::string_view sql) override;
    void Begin(TransactionKind kind) override;
    void Commit() override;
    void Rollback() override;
    int64_t LastInsertId() override;
    int Changes() const override { return changes; }
    void OverwriteByte(std::string_view table, std::string_view column, int64_t rowId, int64_t index,
                       uint8_t value) override;

    // The address without its password, for messages.
    static std::string Redacted(const std::string& address);
    // Throws StoreConflict or StoreError for a failed result (and clears it);
    // a good result stays with the caller.
    static void Check(pg_result* result, pg_conn* conn, std::string_view sql);

protected:
    std::unique_ptr<Statement> Compile(std::string_view sql) override;

private:
    pg_conn* conn = nullptr;
    int changes = 0;
    int nextStatement = 0;
};

} // namespace pixora::server
