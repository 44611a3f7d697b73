#pragma once

#include "server/store/Checkpointer.h"
#include "server/store/Database.h"
#include "server/store/MapCellCache.h"
#include "server/store/StoreError.h"
#include "server/store/StoreSession.h"
#include "server/store/StoreStats.h"
#include "server/store/Transaction.h"

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace pixora::server {

struct StoreOptions {
    // An SQLite file path, or a postgresql:// address.
    std::string path;
    Database::Durability durability = Database::Durability::Normal;
    // SQLite: the write-ahead log is brought back to its start whenever it
    // reaches this size, however fast the commits come.
    int64_t walLimitBytes = int64_t{64} << 20;
};

// The game's database. A write commits before its caller answers, so an
// acknowledged change survives a crash of the process.
// - SQLite (a file): one writer connection that requests take in turn, and
//   reader connections (one per concurrent reader, made on demand) that see
//   the last committed state.
// - PostgreSQL (an address): pooled connections for writes and reads alike;
//   writes are serializable or lock what they change, so several server
//   processes may share one database, and a write that loses a race with
//   another is run again from the start (fn must keep its effects to the
//   session until it returns).
class Store {
public:
    // Opens or creates the database and brings its schema up to date.
    explicit Store(const StoreOptions& options);
    ~Store();

    // Runs fn(StoreSession&) in one write transaction; commits when fn
    // returns, rolls back when it throws.
    template <class F> auto Write(F&& fn) { return Retried(Transaction::Kind::Write, std::forward<F>(fn)); }

    // Runs fn(StoreSession&) in one write transaction that keeps its rules by
    // locking: fn locks every player and map whose state it reads and then
    // changes (UserTable::Lock, MapTable::Lock) before reading it, and relies
    // on unique keys for rows that must not be made twice. On PostgreSQL each
    // statement sees the latest commits, so writes of different players do not
    // make each other run again; on SQLite it is a plain write.
    template <class F> auto WriteLocked(F&& fn) {
        return Retried(Transaction::Kind::Locked, std::forward<F>(fn));
    }

    // Runs fn(StoreSession&) in a write transaction that keeps no rule between
    // players (presence): on PostgreSQL it sees the latest commits and never
    // loses a race; on SQLite it is a plain write.
    template <class F> auto Bookkeep(F&& fn) {
        if (shared) {
            Lease lease(*this);
            return RunIn(*lease.db, Transaction::Kind::Bookkeeping, std::forward<F>(fn));
        }
        return Write(std::forward<F>(fn));
    }

    // Runs fn(StoreSession&) on a consistent snapshot without writing.
    template <class F> auto Read(F&& fn) {
        Lease lease(*this);
        return RunIn(*lease.db, Transaction::Kind::Read, std::forward<F>(fn));
    }
    // Runs fn(StoreSession&), which reads with one statement: alone it sees
    // one committed state, so on PostgreSQL it needs no BEGIN and COMMIT.
    template <class F> auto ReadOne(F&& fn) {
        Lease lease(*this);
        return RunIn(*lease.db, Transaction::Kind::Single, std::forward<F>(fn));
    }

    // The file, or the PostgreSQL address without its password.
    std::string Path() const;
    int SchemaVersionBefore() const { return versionBefore; }
    // True when several server processes may share this database.
    bool Shared() const { return shared; }
    // The address to connect to, password included: for connections of the
    // server's own (never for messages).
    const std::string& Address() const { return options.path; }
    // True when a connection answers and the schema is this build's; never
    // throws (a readiness check asks it).
    bool Answers();
    const StoreStats& Stats() const { return stats; }
    // Connections idle in the pool now.
    size_t IdleConnections();

private:
    // Runs fn in a write transaction of the given kind; on a shared database
    // a transaction that loses a race runs again from the start.
    template <class F> auto Retried(Transaction::Kind kind, F&& fn) {
        if (shared) {
            for (int attempt = 1;; ++attempt) {
                Lease lease(*this);
                try {
                    return RunIn(*lease.db, kind, fn);
                } catch (const StoreConflict&) {
                    if (attempt >= maxAttempts)
                        throw;
                    stats.retries.fetch_add(1, std::memory_order_relaxed);
                    BackOff(attempt);
                }
            }
        }
        std::lock_guard lock(writeMutex);
        struct CatchUp {
            Checkpointer* checkpointer;
            ~CatchUp() {
                if (checkpointer)
                    checkpointer->CatchUp();
            }
        } catchUp{checkpointer.get()};
        return RunIn(*writer, kind, std::forward<F>(fn));
    }

    // Runs fn(StoreSession&) in one transaction of the given kind on db.
    template <class F> auto RunIn(Database& db, Transaction::Kind kind, F&& fn) {
        stats.transactions.fetch_add(1, std::memory_order_relaxed);
        Transaction tx(db, kind);
        StoreSession session(db, cells, kind != Transaction::Kind::Read && kind != Transaction::Kind::Single);
        if constexpr (std::is_void_v<decltype(fn(session))>) {
            fn(session);
            session.Finish();
            tx.Commit();
        } else {
            auto result = fn(session);
            session.Finish();
            tx.Commit();
            return result;
        }
    }

    struct Lease {
        explicit Lease(Store& store);
        ~Lease();
        Store& store;
        std::unique_ptr<Database> db;
    };
    static constexpr int maxAttempts = 64;
    static void BackOff(int attempt);

    StoreOptions options;
    MapCellCache cells;
    bool shared = false;
    std::unique_ptr<Database> writer;
    std::unique_ptr<Checkpointer> checkpointer;
    std::mutex writeMutex;
    std::mutex readersMutex;
    std::vector<std::unique_ptr<Database>> idleReaders;
    int versionBefore = 0;
    StoreStats stats;
};

} // namespace pixora::server
