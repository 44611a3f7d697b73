#pragma once

#include "server/store/SqliteDatabase.h"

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
class Checkpointer {
public:
    Checkpointer(const std::string& path, Database::Durability durability, SqliteDatabase& writer);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

private:
    static int OnCommit(void* self, struct sqlite3* db, const char* name, int pages);
    void Loop();

    std::unique_ptr<SqliteDatabase> db;
    SqliteDatabase& writer;
    std::mutex mutex;
    std::condition_variable wake;
    bool due = false;
    bool stopping = false;
    int lastFailure = 0; // logged once until the copy works again
    std::thread thread;
};

} // namespace pixora::server
