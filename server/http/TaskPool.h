#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pixora::server {

// A fixed number of threads that run posted tasks in the order they came.
// Work that waits (a password hash, a database round trip, a back-off
// pause, a repeat waiting for its first) runs here, so that the network
// threads only read and write. A task that throws is logged and the thread
// goes on.
class TaskPool {
public:
    TaskPool(std::string name, int threads);
    // Runs the tasks still queued, then joins the threads.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void Post(std::function<void()> task);
    // Tasks waiting for a thread (not those running).
    size_t Queued() const;
    int Threads() const { return static_cast<int>(threads.size()); }

private:
    void Work();

    std::string name;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::vector<std::thread> threads;
};

} // namespace pixora::server
