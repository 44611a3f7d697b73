/*
 * Wraps a list of events in one record, so that they travel as a single JSON object under the key
 * given in Fields().
 */
#pragma once

#include "protocol/records/AnalyticsEvent.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// Analytics events sent together, oldest first.
struct AnalyticsBatch {
    std::vector<AnalyticsEvent> events;

    // Order counts: the same events in another sequence compare unequal.
    bool operator==(const AnalyticsBatch&) const = default;

    static constexpr std::string_view recordName = "AnalyticsBatch";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&AnalyticsBatch::events>("events"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<AnalyticsBatch>(); }
};

} // namespace pixora
