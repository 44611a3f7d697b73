#pragma once

#include "server/store/Database.h"
#include "server/store/PgPipeline.h"

#include <memory>

struct pg_conn;
struct pg_result;

namespace pixora::server {

// One connection to a PostgreSQL server. Write transactions run SERIALIZABLE,
// so the rules that read and then write (one pixel mined once, one jam spent
// once, the queue of minings) hold across connections and server instances;
// a transaction that loses a race throws StoreConflict and is run again.
// Round trips are what a request waits for, so none is spent where the
// answer can wait: BEGIN goes with the transaction's first statement,
// deferred writes with the next one or the COMMIT, and a read-only
// transaction's COMMIT is sent without waiting for its answer.
class PgDatabase final : public Database {
public:
    // Connects to a postgresql:// address. Throws StoreError.
    PgDatabase(const std::string& address, Mode mode);
    ~PgDatabase() override;

    Engine Kind() const override { return Engine::Postgres; }
    bool Healthy() const override;
    bool StillConnected() override;
    void Execute(std::string_view sql) override;
    void Begin(TransactionKind kind) override;
    void Commit() override;
    void Rollback() override;
    int64_t LastInsertId() override;
    int Changes() const override { return changes; }

    // A new connection with the server's timeouts and keepalives (the
    // address overrides them); check its status.
    static pg_conn* Connect(const std::string& address);
    // The address without its password, for messages.
    static std::string Redacted(const std::string& address);
    // Throws StoreConflict or StoreError for a failed result (and clears it);
    // a good result stays with the caller.
    static void Check(pg_result* result, pg_conn* conn, std::string_view sql);

    // For PgStatement: prepares a statement under a name; runs a command
    // (after what is queued) and returns its result; queues a command.
    void PrepareNamed(const std::string& name, const std::string& translated, int count,
                      std::string_view sql);
    pg_result* Run(const PgPipeline::Command& command);
    void Defer(const PgPipeline::Command& command);
    // Queues a read whose result `receiver` takes when it comes; false (and
    // nothing queued) outside a transaction.
    bool SendEarly(const PgPipeline::Command& command, std::function<void(pg_result*)> receiver);
    // Sends what is queued, in one round trip.
    void Flush();
    // Counts the transactions begun on this connection.
    uint64_t TransactionNumber() const { return transactions; }
    // Counts the writes sent or queued: rows read early before the last
    // write may be out of date.
    uint64_t WriteNumber() const { return writes; }
    // True for a statement after which rows read before it may be out of
    // date: a write, or a read that locks (it may wait for another
    // transaction's commit, which the statements after it see).
    static bool Changes(std::string_view sql);

    std::string_view LockClause(RowLock lock) const override;

protected:
    std::unique_ptr<Statement> Compile(std::string_view sql) override;

private:
    pg_conn* conn = nullptr;
    std::unique_ptr<PgPipeline> pipeline;
    // A transaction was begun but its BEGIN is still queued: nothing ran yet.
    bool beginQueued = false;
    bool inTransaction = false;
    TransactionKind kind = TransactionKind::Read;
    int changes = 0;
    int nextStatement = 0;
    uint64_t transactions = 0;
    uint64_t writes = 0;
};

} // namespace pixora::server
