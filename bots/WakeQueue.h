#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace pixora::bots {

// When each of a set of items (0 .. n-1) wants its next call. An item holds
// one time at most, its earliest: asking for a later one while an earlier
// is held changes nothing, so the owner checks, when the item is taken,
// whether there is really something to do, and asks again if not. Taking an
// item clears its time. A heap with lazy removal: an ask that is superseded
// stays queued until its time, then is dropped.
class WakeQueue {
public:
    static constexpr double never = std::numeric_limits<double>::infinity();

    void Resize(size_t items) { held.resize(items, never); }
    // Asks for item to be taken at `at` or sooner.
    void At(size_t item, double at) {
        if (!(at < held[item]))
            return;
        held[item] = at;
        queue.emplace(at, item);
    }
    // The earliest time held; never when none.
    double Next() {
        DropStale();
        return queue.empty() ? never : queue.top().first;
    }
    // Takes an item whose time has come by `now`; false when none has.
    bool TakeDue(double now, size_t* item) {
        DropStale();
        if (queue.empty() || queue.top().first > now)
            return false;
        *item = queue.top().second;
        held[*item] = never;
        queue.pop();
        return true;
    }

private:
    void DropStale() {
        while (!queue.empty() && queue.top().first != held[queue.top().second])
            queue.pop();
    }

    using Entry = std::pair<double, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    std::vector<double> held;
};

} // namespace pixora::bots
