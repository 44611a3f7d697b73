#pragma once

#include "server/store/Query.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pixora::server {

// Read: one committed state, no writes. Single: a read of one statement,
// which sees one committed state by itself. Write: as if it ran alone, so
// the rules that read and then write hold. Locked: a write whose rules are
// kept by the rows it locks before reading them (the player, the map) and by
// unique keys, not by running as if alone; each statement sees the latest
// commits, so transactions that touch different players never have to run
// again. Bookkeeping: writes that keep no rule between players (who was seen
// where) and so need not lose races.
enum class TransactionKind { Read, Single, Write, Locked, Bookkeeping };

// How a locking read treats a row another transaction holds: waits for it,
// or leaves it out; or takes a lock that only waits for the holder to
// finish, which any number of transactions can hold together (Shared).
enum class RowLock { Wait, SkipLocked, Shared };

// One connection to the game's database, SQLite or PostgreSQL, with its
// prepared statements, cached by their text so each statement is compiled
// once per connection. The tables speak through this class only, in SQL that
// both engines read (`?` parameters, ON CONFLICT, no engine-only functions).
class Database {
public:
    enum class Mode { ReadWrite, ReadOnly };
    enum class Durability { Normal, Full };
    enum class Engine { Sqlite, Postgres };

    // A PostgreSQL address (postgresql://...) or an SQLite file path.
    static bool IsPostgresAddress(std::string_view where);
    // Opens a connection of the engine that `where` names. Throws StoreError
    // when it cannot be opened.
    static std::unique_ptr<Database> Open(const std::string& where, Mode mode, Durability durability);

    virtual ~Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    virtual Engine Kind() const = 0;
    // False once the connection is lost for good.
    virtual bool Healthy() const { return true; }
    // For an idle connection: reads what the database sent while it was
    // idle, without a round trip; false when it closed the connection (it
    // restarted), so the connection is not used for a request that would fail.
    virtual bool StillConnected() { return Healthy(); }
    // The cached statement for this text, ready for binding.
    Query Prepare(std::string_view sql);
    // Runs a statement without parameters or rows (schema changes, settings).
    virtual void Execute(std::string_view sql) = 0;

    virtual void Begin(TransactionKind kind) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    // The id given to the row the last INSERT made on this connection.
    virtual int64_t LastInsertId() = 0;
    // Rows changed by the last INSERT, UPDATE or DELETE on this connection.
    virtual int Changes() const = 0;
    // What a SELECT ends with to lock the rows it reads until the transaction
    // ends; empty where the engine runs one writer at a time, so that a
    // writer's reads need no lock.
    virtual std::string_view LockClause(RowLock) const { return {}; }
    // Where the connection points; for PostgreSQL without its password.
    const std::string& Path() const { return path; }

protected:
    explicit Database(std::string path) : path(std::move(path)) {}
    virtual std::unique_ptr<Statement> Compile(std::string_view sql) = 0;
    // Drops the cached statements (before the connection closes).
    void ForgetStatements() { statements.clear(); }

private:
    std::string path;
    // Looked up by the text as given, without making a string of it first.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::unique_ptr<Statement>, TextHash, std::equal_to<>> statements;
};

} // namespace pixora::server
