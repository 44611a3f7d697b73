#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// One analytics event as the client records it (one JSON line of its event
// file) and sends it in batches. kind says which fields carry meaning:
// "ad" (action, ad_type, network, placement, duration), "resource" (flow,
// currency, amount, item_type, item_id) or "timer" (action, name, duration).
// user_id is the custom user id of the player, time the Unix time in seconds.
struct AnalyticsEvent {
    std::string kind;
    std::string user_id;
    double time = 0.0;
    std::string action;
    std::string ad_type;
    std::string network;
    std::string placement;
    double duration = 0.0;
    std::string flow;
    std::string currency;
    int32_t amount = 0;
    std::string item_type;
    std::string item_id;
    std::string name;

    bool operator==(const AnalyticsEvent&) const = default;

    static constexpr std::string_view recordName = "AnalyticsEvent";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&AnalyticsEvent::kind>("kind"),           Field<&AnalyticsEvent::user_id>("user_id"),
            Field<&AnalyticsEvent::time>("time"),           Field<&AnalyticsEvent::action>("action"),
            Field<&AnalyticsEvent::ad_type>("ad_type"),     Field<&AnalyticsEvent::network>("network"),
            Field<&AnalyticsEvent::placement>("placement"), Field<&AnalyticsEvent::duration>("duration"),
            Field<&AnalyticsEvent::flow>("flow"),           Field<&AnalyticsEvent::currency>("currency"),
            Field<&AnalyticsEvent::amount>("amount"),       Field<&AnalyticsEvent::item_type>("item_type"),
            Field<&AnalyticsEvent::item_id>("item_id"),     Field<&AnalyticsEvent::name>("name"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<AnalyticsEvent>(); }
};

} // namespace pixora
