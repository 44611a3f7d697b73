/*
 * Checks a batch, charges it to the limiter, then stores it through a group commit. Each request
 * queues a pointer to its own entry; whichever finds no write running takes the whole queue and
 * commits it, while the rest sleep on `finished`. `mutex` guards the queue, the `writing` flag and
 * each entry's `done`.
 */
#include "server/game/AnalyticsService.h"

#include "protocol/records/AnalyticsBatch.h"
#include "protocol/records/RecordJson.h"
#include "server/store/Store.h"

#include <string>

namespace pixora::server {
namespace {

bool KnownKind(const std::string& kind) {
    return kind == "ad" || kind == "resource" || kind == "timer";
}

bool TextsFit(const AnalyticsEvent& e) {
    for (const std::string* text : {&e.kind, &e.user_id, &e.action, &e.ad_type, &e.network, &e.placement,
                                    &e.flow, &e.currency, &e.item_type, &e.item_id, &e.name}) {
        if (text->size() > AnalyticsService::maxTextBytes)
            return false;
    }
    return true;
}

} // namespace

Outcome<int> AnalyticsService::Record(const AnalyticsBatch& batch, const std::string& address) {
    if (batch.events.empty() || batch.events.size() > maxBatch)
        return GameError::BadInput("a batch holds 1 to " + std::to_string(maxBatch) + " events");
    for (const AnalyticsEvent& event : batch.events) {
        if (!KnownKind(event.kind))
            return GameError::BadInput("unknown event kind \"" + event.kind.substr(0, 32) + "\"");
        if (!TextsFit(event))
            return GameError::BadInput("an event text is longer than " + std::to_string(maxTextBytes) +
                                       " bytes");
    }
    Pending mine{&batch, context.Now()};
    // Charged after the checks, so a malformed batch costs no allowance; a commit that fails later
    // gives none back.
    if (!limiter.Take(address, static_cast<int>(batch.events.size()), mine.at))
        return GameError::TooMany("Too many analytics events; send them again later");
    std::unique_lock lock(mutex);
    // `mine` lives on this stack; the queued pointer stays valid because the loop below ends only
    // once the entry is done.
    pending.push_back(&mine);
    while (!mine.done) {
        if (writing) {
            finished.wait(lock);
            continue;
        }
        writing = true;
        std::vector<Pending*> group;
        group.swap(pending);
        // Unlocked during the commit, so requests arriving meanwhile can queue; they form the next
        // group.
        lock.unlock();
        Commit(group);
        lock.lock();
        for (Pending* item : group)
            item->done = true;
        writing = false;
        finished.notify_all();
    }
    if (mine.error)
        std::rethrow_exception(mine.error);
    return static_cast<int>(batch.events.size());
}

void AnalyticsService::Commit(std::vector<Pending*>& group) {
    try {
        context.store.Write([&](StoreSession& s) {
            for (const Pending* item : group)
                for (const AnalyticsEvent& event : item->batch->events)
                    s.analytics.Add(event.kind, event.user_id, RecordJson::Write(event), item->at);
            s.analytics.TrimTo(maxStored);
        });
    } catch (...) {
        // One transaction carries the whole group, so its failure goes to every request in it;
        // Record rethrows it on each one's own thread.
        for (Pending* item : group)
            item->error = std::current_exception();
    }
}

} // namespace pixora::server
