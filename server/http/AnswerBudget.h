#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace pixora::server {

// Bounds the memory of answers across every connection: the bytes of the
// answers waiting to be written, plus a reservation for each request whose
// answer is being made (the largest answer seen so far, since its size is
// not known before). A request that would pass the bound waits for its turn,
// in arrival order, until answers go out or their connections close (a
// client that does not read is cut off by the write timeout). One request
// is always let through when nothing is queued, however large its answer.
// Thread-safe.
class AnswerBudget {
public:
    explicit AnswerBudget(size_t maxBytes);

    // True when a request may be answered now (its reservation is taken);
    // otherwise `resume` runs later, from a thread that freed room, once it
    // is taken.
    bool Reserve(std::function<void()> resume);
    // The answer of a reserved request is made: `bytes` replace its reservation.
    void Made(size_t bytes);
    // An answer of `bytes` went out, or its connection closed.
    void Released(size_t bytes);

    size_t QueuedBytes() const;

private:
    bool Fits() const;
    // Takes the turns that fit now; their resumes run after the lock.
    std::deque<std::function<void()>> TakeTurns();
    void Run(std::deque<std::function<void()>> resumes);

    const size_t maxBytes;
    mutable std::mutex mutex;
    size_t queued = 0;
    size_t making = 0;
    size_t largest = 64 * 1024;
    std::deque<std::function<void()>> waiting;
};

} // namespace pixora::server
