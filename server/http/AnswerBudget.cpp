/*
 * Admits requests while queued answers plus reservations fit the byte limit, and parks the rest as
 * callbacks. A request moves from Reserve to Made to Released, and the last two admit waiting
 * requests.
 */
#include "server/http/AnswerBudget.h"

#include <algorithm>

namespace pixora::server {

AnswerBudget::AnswerBudget(size_t maxBytes) : maxBytes(maxBytes) {}

bool AnswerBudget::Fits() const {
    // With a limit of 200000, 100000 queued and largest at 65536, one reservation fits (165536)
    // but a second does not (231072).
    return (queued == 0 && making == 0) || queued + (making + 1) * largest <= maxBytes;
}

bool AnswerBudget::Reserve(std::function<void()> resume) {
    std::lock_guard lock(mutex);
    // A newcomer may not overtake those already waiting, even if it would fit.
    if (waiting.empty() && Fits()) {
        ++making;
        return true;
    }
    waiting.push_back(std::move(resume));
    return false;
}

void AnswerBudget::Made(size_t bytes) {
    std::deque<std::function<void()>> resumes;
    {
        std::lock_guard lock(mutex);
        making = making > 0 ? making - 1 : 0;
        queued += bytes;
        largest = std::max(largest, bytes);
        resumes = TakeTurns();
    }
    // Runs after the lock is released, as a resumed request may call back into this budget and the
    // mutex is not recursive.
    Run(std::move(resumes));
}

void AnswerBudget::Released(size_t bytes) {
    std::deque<std::function<void()>> resumes;
    {
        std::lock_guard lock(mutex);
        queued = queued > bytes ? queued - bytes : 0;
        resumes = TakeTurns();
    }
    Run(std::move(resumes));
}

size_t AnswerBudget::QueuedBytes() const {
    std::lock_guard lock(mutex);
    return queued;
}

std::deque<std::function<void()>> AnswerBudget::TakeTurns() {
    std::deque<std::function<void()>> resumes;
    while (!waiting.empty() && Fits()) {
        // Counted inside the loop so that the next Fits sees this reservation.
        ++making;
        resumes.push_back(std::move(waiting.front()));
        waiting.pop_front();
    }
    return resumes;
}

void AnswerBudget::Run(std::deque<std::function<void()>> resumes) {
    for (auto& resume : resumes)
        resume();
}

} // namespace pixora::server
