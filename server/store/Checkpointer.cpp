#include "server/store/Checkpointer.h"

#include "engine/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace pixora::server {
namespace {

// The log size (in pages) at which a copy is asked for, as SQLite's own
// automatic checkpoint does.
constexpr int pagesBeforeCheckpoint = 1000;

} // namespace

Checkpointer::Checkpointer(const std::string& path, Database::Durability durability, SqliteDatabase& writer,
                           int64_t limitBytes)
    : db(std::make_unique<SqliteDatabase>(path, Database::Mode::ReadWrite, durability)), writer(writer) {
    int pageSize = 4096;
    {
        auto q = writer.Prepare("PRAGMA page_size");
        if (q->Step())
            pageSize = static_cast<int>(q->Int(0));
    }
    const int64_t quarter = std::max<int64_t>(limitBytes / 4, int64_t{pageSize} * pagesBeforeCheckpoint);
    restartPages = static_cast<int>(quarter / pageSize);
    forcePages = restartPages + restartPages / 4;
    writer.Execute("PRAGMA journal_size_limit=" + std::to_string(quarter));
    // Replaces the writer's automatic checkpoint, which would copy the log
    // inside the commit of whichever request crossed the threshold.
    sqlite3_wal_hook(writer.Handle(), &Checkpointer::OnCommit, this);
    thread = std::thread([this] { Loop(); });
}

Checkpointer::~Checkpointer() {
    sqlite3_wal_hook(writer.Handle(), nullptr, nullptr);
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    done.notify_all();
    thread.join();
}

int Checkpointer::OnCommit(void* self, sqlite3*, const char*, int pages) {
    auto* checkpointer = static_cast<Checkpointer*>(self);
    // Flagged here, made by CatchUp: the commit is still under way.
    if (pages >= checkpointer->forcePages)
        checkpointer->behind = true;
    if (pages >= pagesBeforeCheckpoint) {
        {
            std::lock_guard lock(checkpointer->mutex);
            checkpointer->due = true;
            checkpointer->logPages = pages;
        }
        checkpointer->wake.notify_one();
    }
    return SQLITE_OK;
}

void Checkpointer::CatchUp() {
    // The copying thread fell behind (a busy machine, or commits that always
    // got the lock first): the writer asks for the copy that starts the log
    // again and waits for it, so no commit takes the lock from it meanwhile.
    if (!behind.exchange(false))
        return;
    std::unique_lock lock(mutex);
    const int ticket = ++restartsAsked;
    due = true;
    wake.notify_one();
    done.wait_for(lock, std::chrono::seconds(10), [&] { return restartsDone >= ticket || stopping; });
}

void Checkpointer::Loop() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        wake.wait_for(lock, std::chrono::seconds(1), [this] { return due || stopping; });
        if (stopping)
            break;
        due = false;
        const int serving = restartsAsked;
        const bool restart = logPages >= restartPages || serving > restartsDone;
        logPages = 0;
        lock.unlock();
        // Passive: copies what no reader still needs and never blocks the
        // writer or a reader; what it leaves is copied the next time. At the
        // size limit: waits for the log's readers, so the log restarts.
        int rc = sqlite3_wal_checkpoint_v2(db->Handle(), nullptr,
                                           restart ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE,
                                           nullptr, nullptr);
        bool failed = rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED;
        if (failed && rc != lastFailure)
            Log::Warning(std::string("store: cannot copy the log into the database: ") +
                         sqlite3_errmsg(db->Handle()));
        lastFailure = failed ? rc : SQLITE_OK;
        lock.lock();
        restartsDone = serving;
        done.notify_all();
    }
}

} // namespace pixora::server
