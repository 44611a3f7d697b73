/*
 * Runs posted tasks on a fixed set of threads: Post queues a task under the mutex and wakes one
 * worker, Work takes tasks from the front, and the destructor lets the queue drain before it
 * joins.
 */
#include "server/http/TaskPool.h"

#include "engine/Log.h"

#include <algorithm>

namespace pixora::server {

// A count below 1 still makes one thread, or posted tasks would never run.
TaskPool::TaskPool(std::string name, int count) : name(std::move(name)) {
    for (int i = 0; i < std::max(1, count); ++i)
        threads.emplace_back([this] { Work(); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

void TaskPool::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
    }
    wake.notify_one();
}

size_t TaskPool::Queued() const {
    std::lock_guard lock(mutex);
    return tasks.size();
}

void TaskPool::Work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !tasks.empty(); });
            // An empty queue after the wait means the pool is stopping, so a worker leaves only
            // when no task is waiting.
            if (tasks.empty())
                return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        // The lock is released by now, so tasks run side by side and may post others.
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error("server: a task of the " + name + " pool failed: " + e.what());
        } catch (...) {
            Log::Error("server: a task of the " + name + " pool failed");
        }
    }
}

} // namespace pixora::server
