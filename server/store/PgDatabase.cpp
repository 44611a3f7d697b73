#include "server/store/PgDatabase.h"

#include "server/store/PgStatement.h"
#include "server/store/StoreError.h"

#include "engine/Log.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <poll.h>
#include <vector>

namespace pixora::server {

std::string PgDatabase::Redacted(const std::string& address) {
    // postgresql://user:password@host/db -> postgresql://user:***@host/db
    const size_t scheme = address.find("://");
    const size_t at = address.find('@', scheme == std::string::npos ? 0 : scheme + 3);
    if (scheme == std::string::npos || at == std::string::npos)
        return address;
    const size_t colon = address.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at)
        return address;
    return address.substr(0, colon + 1) + "***" + address.substr(at);
}

void PgDatabase::Check(pg_result* result, pg_conn* conn, std::string_view sql) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    const char* field = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string state = field ? field : "";
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    // The first line says it; DETAIL and HINT lines follow.
    message = message.substr(0, message.find('\n'));
    PQclear(result);
    const std::string what = "postgresql: " + message + " in: " + std::string(sql);
    // 40001 serialization failure, 40P01 deadlock, 23505 a unique key that a
    // concurrent transaction took first: the whole transaction may run again.
    if (state == "40001" || state == "40P01" || state == "23505")
        throw StoreConflict(what);
    throw StoreError(what);
}

// Opens a connection with limits of our own, before the address so that the
// address (or the environment, PGCONNECT_TIMEOUT and the like) overrides
// them: a database that does not answer a connection fails it within
// seconds instead of holding a request's thread for the system's TCP
// timeout, and an established connection whose peer vanished without
// closing it (a host lost, a network cut) is found out by keepalives within
// about half a minute rather than hours.
pg_conn* PgDatabase::Connect(const std::string& address) {
    std::vector<const char*> keys;
    std::vector<const char*> values;
    auto fallback = [&](const char* key, const char* environment, const char* value) {
        if (!std::getenv(environment)) {
            keys.push_back(key);
            values.push_back(value);
        }
    };
    fallback("connect_timeout", "PGCONNECT_TIMEOUT", "5");
    keys.insert(keys.end(), {"keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count"});
    values.insert(values.end(), {"1", "10", "5", "3"});
    keys.push_back("dbname");
    values.push_back(address.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectdbParams(keys.data(), values.data(), 1);
}

PgDatabase::PgDatabase(const std::string& address, Mode mode) : Database(Redacted(address)) {
    conn = Connect(address);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string message = conn ? PQerrorMessage(conn) : "out of memory";
        PQfinish(conn);
        conn = nullptr;
        throw StoreError("cannot connect to " + Path() + ": " + message);
    }
    pipeline = std::make_unique<PgPipeline>(conn);
    // The server's warnings go to our log, not straight to stderr.
    PQsetNoticeProcessor(
        conn, [](void*, const char* message) { Log::Warning(std::string("postgresql: ") + message); },
        nullptr);
    Execute("SET client_min_messages = warning");
    if (mode == Mode::ReadOnly)
        Execute("SET default_transaction_read_only = on");
}

bool PgDatabase::Healthy() const {
    return PQstatus(conn) == CONNECTION_OK && pipeline->Usable();
}

bool PgDatabase::StillConnected() {
    // A database that shut down sent its last words and closed the socket:
    // reading them, then the end of the stream, marks the connection bad.
    // Only what is there is read: the poll does not wait.
    for (int reads = 0; reads < 4 && Healthy(); ++reads) {
        pollfd socket{PQsocket(conn), POLLIN, 0};
        if (socket.fd < 0 || poll(&socket, 1, 0) <= 0)
            break;
        if (PQconsumeInput(conn) != 1)
            return false;
    }
    return Healthy();
}

PgDatabase::~PgDatabase() {
    // Queued reads name the statements they deliver to.
    pipeline->Clear();
    ForgetStatements();
    PQfinish(conn);
}

std::unique_ptr<Statement> PgDatabase::Compile(std::string_view sql) {
    return std::make_unique<PgStatement>(*this, "s" + std::to_string(++nextStatement), sql);
}

void PgDatabase::PrepareNamed(const std::string& name, const std::string& translated, int count,
                              std::string_view sql) {
    Flush();
    pg_result* prepared = PQprepare(conn, name.c_str(), translated.c_str(), count, nullptr);
    Check(prepared, conn, sql);
    PQclear(prepared);
}

pg_result* PgDatabase::Run(const PgPipeline::Command& command) {
    // Whatever happens now, the BEGIN has gone out.
    beginQueued = false;
    if (Changes(command.text))
        ++writes;
    pg_result* result = pipeline->Send(&command);
    const char* tuples = PQcmdTuples(result);
    changes = tuples && *tuples ? std::atoi(tuples) : 0;
    return result;
}

void PgDatabase::Defer(const PgPipeline::Command& command) {
    ++writes;
    if (!inTransaction) {
        PQclear(Run(command));
        return;
    }
    pipeline->Queue(command);
    // A long pipeline could fill both ends' buffers: it goes out in parts.
    constexpr size_t longestPipeline = 64;
    if (pipeline->Queued() >= longestPipeline)
        Flush();
}

bool PgDatabase::Changes(std::string_view sql) {
    return !sql.starts_with("SELECT") || sql.find(" FOR NO KEY UPDATE") != std::string_view::npos ||
           sql.find(" FOR UPDATE") != std::string_view::npos ||
           sql.find(" FOR SHARE") != std::string_view::npos;
}

std::string_view PgDatabase::LockClause(RowLock lock) const {
    // Locks keep our own writers apart and no key ever changes: the weaker
    // lock of an update that keeps the key, which leaves alone the key
    // checks of rows that refer to the locked one. A player's or a map's
    // lock then never holds up a new pixel, position or sighting of them.
    switch (lock) {
    case RowLock::SkipLocked:
        return " FOR NO KEY UPDATE SKIP LOCKED";
    case RowLock::Shared:
        return " FOR SHARE";
    case RowLock::Wait:
        break;
    }
    return " FOR NO KEY UPDATE";
}

bool PgDatabase::SendEarly(const PgPipeline::Command& command, std::function<void(pg_result*)> receiver) {
    if (!inTransaction)
        return false;
    // Rows read early before a lock may be out of date once it is granted.
    if (Changes(command.text))
        ++writes;
    PgPipeline::Command early = command;
    early.receiver = std::move(receiver);
    pipeline->Queue(std::move(early));
    return true;
}

void PgDatabase::Flush() {
    beginQueued = false;
    pipeline->Send(nullptr);
}

void PgDatabase::Execute(std::string_view sql) {
    PQclear(Run(PgPipeline::Command{{}, std::string(sql), {}, {}}));
}

void PgDatabase::Begin(TransactionKind kind) {
    const char* begin = "BEGIN ISOLATION LEVEL READ COMMITTED";
    if (kind == TransactionKind::Read)
        begin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
    else if (kind == TransactionKind::Write)
        begin = "BEGIN ISOLATION LEVEL SERIALIZABLE";
    // Locked and Bookkeeping transactions see the latest commits.
    this->kind = kind;
    ++transactions;
    // A statement alone runs in a transaction of its own.
    if (kind == TransactionKind::Single)
        return;
    inTransaction = true;
    beginQueued = true;
    pipeline->Queue(PgPipeline::Command{{}, begin, {}, {}});
}

void PgDatabase::Commit() {
    if (kind == TransactionKind::Single)
        return;
    inTransaction = false;
    if (beginQueued && pipeline->Queued() == 1) {
        // Nothing ran: there is nothing to commit.
        beginQueued = false;
        pipeline->Clear();
        return;
    }
    if (kind == TransactionKind::Read && !beginQueued && pipeline->Queued() == 0) {
        // A read-only transaction keeps nothing: its answer can wait.
        pipeline->SendUnanswered("COMMIT");
        return;
    }
    pipeline->Queue(PgPipeline::Command{{}, "COMMIT", {}, {}});
    Flush();
}

void PgDatabase::Rollback() {
    if (kind == TransactionKind::Single)
        return;
    inTransaction = false;
    pipeline->Clear();
    if (beginQueued) {
        beginQueued = false;
        return;
    }
    Execute("ROLLBACK");
}

int64_t PgDatabase::LastInsertId() {
    auto q = Prepare("SELECT lastval()");
    return q->Step() ? q->Int(0) : 0;
}

} // namespace pixora::server
