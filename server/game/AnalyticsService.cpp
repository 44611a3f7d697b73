/*
 * Checks a batch of client events and stores it in one write. Record first tests the batch size,
 * then passes each event through KnownKind and TextsFit, and opens the store only when the whole
 * batch has passed, so a refused batch leaves nothing behind. The same write then trims the stored
 * events.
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

// Sizes count bytes, not characters: a text of 256 bytes passes, one of 257 does not. Pointers
// spare copying the strings.
bool TextsFit(const AnalyticsEvent& e) {
    for (const std::string* text : {&e.kind, &e.user_id, &e.action, &e.ad_type, &e.network, &e.placement,
                                    &e.flow, &e.currency, &e.item_type, &e.item_id, &e.name}) {
        if (text->size() > AnalyticsService::maxTextBytes)
            return false;
    }
    return true;
}

} // namespace

Outcome<int> AnalyticsService::Record(const AnalyticsBatch& batch) {
    if (batch.events.empty() || batch.events.size() > maxBatch)
        return GameError::BadInput("a batch holds 1 to " + std::to_string(maxBatch) + " events");
    for (const AnalyticsEvent& event : batch.events) {
        // The kind is tested before its length, so an overlong one ends here and only its first 32
        // bytes are echoed.
        if (!KnownKind(event.kind))
            return GameError::BadInput("unknown event kind \"" + event.kind.substr(0, 32) + "\"");
        if (!TextsFit(event))
            return GameError::BadInput("an event text is longer than " + std::to_string(maxTextBytes) +
                                       " bytes");
    }
    // One time is read for the batch, so its events share the same stamp.
    double now = context.Now();
    return context.store.Write([&](StoreSession& s) -> Outcome<int> {
        for (const AnalyticsEvent& event : batch.events)
            s.analytics.Add(event.kind, event.user_id, RecordJson::Write(event), now);
        s.analytics.TrimTo(maxStored);
        return static_cast<int>(batch.events.size());
    });
}

} // namespace pixora::server
