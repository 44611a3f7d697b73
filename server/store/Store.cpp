#include "server/store/Store.h"

#include "server/store/PgDatabase.h"
#include "server/store/SchemaMigrator.h"
#include "server/store/SqliteDatabase.h"

#include <chrono>
#include <random>
#include <thread>

namespace pixora::server {

Store::Store(const StoreOptions& options) : options(options) {
    shared = Database::IsPostgresAddress(options.path);
    writer = Database::Open(options.path, Database::Mode::ReadWrite, options.durability);
    versionBefore = SchemaMigrator::Migrate(*writer);
    if (shared) {
        // Every connection serves reads and writes alike: the first goes to the pool.
        std::lock_guard lock(readersMutex);
        idleReaders.push_back(std::move(writer));
        return;
    }
    checkpointer = std::make_unique<Checkpointer>(
        options.path, options.durability, static_cast<SqliteDatabase&>(*writer), options.walLimitBytes);
}

Store::~Store() {
    {
        std::lock_guard lock(readersMutex);
        idleReaders.clear();
    }
    checkpointer.reset();
    // Closing the last connection checkpoints the log into the main file.
    writer.reset();
}

std::string Store::Path() const {
    return shared ? PgDatabase::Redacted(options.path) : options.path;
}

void Store::BackOff(int attempt) {
    // A short random pause, growing with the attempts, so two transactions
    // that keep meeting stop meeting.
    thread_local std::minstd_rand random(std::random_device{}());
    const int ceiling = std::min(20, 1 << std::min(attempt, 5));
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, ceiling)(random)));
}

bool Store::Answers() {
    try {
        Lease lease(*this);
        Transaction tx(*lease.db, Transaction::Kind::Single);
        bool current = false;
        {
            Query query = lease.db->Prepare("SELECT max(version) FROM schema_version");
            current = query->Step() && !query->IsNull(0) && query->Int(0) == SchemaMigrator::LatestVersion();
        }
        tx.Commit();
        return current;
    } catch (const std::exception&) {
        return false;
    }
}

size_t Store::IdleConnections() {
    std::lock_guard lock(readersMutex);
    return idleReaders.size();
}

Store::Lease::Lease(Store& store) : store(store) {
    {
        std::lock_guard lock(store.readersMutex);
        while (!db && !store.idleReaders.empty()) {
            db = std::move(store.idleReaders.back());
            store.idleReaders.pop_back();
            // After a restart of the database every pooled connection is
            // closed: each is dropped here, not failed on a request.
            if (!db->StillConnected())
                db.reset();
        }
    }
    if (!db) {
        store.stats.poolMisses.fetch_add(1, std::memory_order_relaxed);
        db = Database::Open(store.options.path,
                            store.shared ? Database::Mode::ReadWrite : Database::Mode::ReadOnly,
                            store.options.durability);
    }
}

Store::Lease::~Lease() {
    // A connection that broke (the database restarted) is closed, not pooled.
    if (!db->Healthy())
        return;
    std::lock_guard lock(store.readersMutex);
    store.idleReaders.push_back(std::move(db));
}

} // namespace pixora::server
