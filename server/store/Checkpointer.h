#pragma once

#include "server/store/SqliteDatabase.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pixora::server {

// Copies committed pages from the write-ahead log into the main file on a
// thread of its own, so no request waits for that copy and its disk
// flushes. Only committed data is copied: a change is as durable the moment
// its transaction commits as before. The writer connection tells it when
// the log has grown; it also looks now and then on its own.
//
// A passive copy never waits, but while readers keep using the log's end
// the writer cannot go back to the log's start, and the file grows by
// every commit. So once the log holds a quarter of `limitBytes`, the copy
// waits for the readers of the log (a few milliseconds; new writers wait
// meanwhile) and the next commit starts the log again from its beginning;
// journal_size_limit then cuts the file back. Should the log grow a quarter past
// that size all the same (this thread kept off the processor, or losing
// the lock to commits each time), the writer, once the commit that finds
// it so is done, asks for that copy and waits for it (CatchUp). The log stays under the limit whatever the
// rate of commits.
class Checkpointer {
public:
    Checkpointer(const std::string& path, Database::Durability durability, SqliteDatabase& writer,
                 int64_t limitBytes);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Called by the writer after each write transaction, with no
    // transaction open.
    void CatchUp();

private:
    static int OnCommit(void* self, struct sqlite3* db, const char* name, int pages);
    void Loop();

    std::unique_ptr<SqliteDatabase> db;
    SqliteDatabase& writer;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done; // a copy asked for by CatchUp has run
    int restartsAsked = 0;
    int restartsDone = 0;
    bool due = false;
    int restartPages = 0;            // log size at which the copy restarts the log
    std::atomic<bool> behind{false}; // the log reached forcePages
    int forcePages = 0;              // log size at which the committing writer copies it itself
    int logPages = 0;                // log size at the last commit
    bool stopping = false;
    int lastFailure = 0; // logged once until the copy works again
    std::thread thread;
};

} // namespace pixora::server
