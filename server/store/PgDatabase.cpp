#include "server/store/PgDatabase.h"

#include "server/store/PgStatement.h"
#include "server/store/StoreError.h"

#include "engine/Log.h"

#include <libpq-fe.h>

namespace pixora::server {

namespace {

// Table and column names come from the code, never from a request; this
// keeps it that way for the one statement that names them in its text.
bool IsPlainName(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || c == '_'))
            return false;
    return true;
}

} // namespace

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

PgDatabase::PgDatabase(const std::string& address, Mode mode) : Database(Redacted(address)) {
    conn = PQconnectdb(address.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string message = conn ? PQerrorMessage(conn) : "out of memory";
        PQfinish(conn);
        conn = nullptr;
        throw StoreError("cannot connect to " + Path() + ": " + message);
    }
    // The server's warnings go to our log, not straight to stderr.
    PQsetNoticeProcessor(
        conn, [](void*, const char* message) { Log::Warning(std::string("postgresql: ") + message); },
        nullptr);
    Execute("SET client_min_messages = warning");
    if (mode == Mode::ReadOnly)
        Execute("SET default_transaction_read_only = on");
}

bool PgDatabase::Healthy() const {
    return PQstatus(conn) == CONNECTION_OK;
}

PgDatabase::~PgDatabase() {
    ForgetStatements();
    PQfinish(conn);
}

std::unique_ptr<Statement> PgDatabase::Compile(std::string_view sql) {
    return std::make_unique<PgStatement>(conn, "s" + std::to_string(++nextStatement), sql, &changes);
}

void PgDatabase::Execute(std::string_view sql) {
    const std::string text(sql);
    pg_result* result = PQexec(conn, text.c_str());
    Check(result, conn, sql);
    PQclear(result);
}

void PgDatabase::Begin(TransactionKind kind) {
    switch (kind) {
    case TransactionKind::Read:
        Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        break;
    case TransactionKind::Write:
        Execute("BEGIN ISOLATION LEVEL SERIALIZABLE");
        break;
    case TransactionKind::Bookkeeping:
        Execute("BEGIN ISOLATION LEVEL READ COMMITTED");
        break;
    }
}

void PgDatabase::Commit() {
    Execute("COMMIT");
}

void PgDatabase::Rollback() {
    Execute("ROLLBACK");
}

int64_t PgDatabase::LastInsertId() {
    auto q = Prepare("SELECT lastval()");
    return q->Step() ? q->Int(0) : 0;
}

void PgDatabase::OverwriteByte(std::string_view table, std::string_view column, int64_t rowId, int64_t index,
                               uint8_t value) {
    if (!IsPlainName(table) || !IsPlainName(column))
        throw StoreError("not a table or column name");
    const std::string t(table), c(column);
    auto q = Prepare("UPDATE " + t + " SET " + c + " = set_byte(" + c +
                     ", ?, ?) WHERE id = ? AND ? < length(" + c + ")");
    q->Bind(1, index).Bind(2, static_cast<int64_t>(value)).Bind(3, rowId).Bind(4, index).Run();
    if (Changes() != 1)
        throw StoreError("cannot write byte " + std::to_string(index) + " of " + t + "." + c + " of row " +
                         std::to_string(rowId));
}

} // namespace pixora::server
