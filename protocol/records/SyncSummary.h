#pragma once

#include "protocol/records/RecordType.h"
#include "protocol/records/UserRewards.h"

#include <optional>
#include <string>

namespace pixora {

// A sync answer (SyncData) read for the map and the player's own counters
// only: the list of every player on the map, most of a busy map's answer,
// is skipped unread. For readers that draw no avatars (the bots, where
// reading ten thousand players every three seconds would make the bots,
// not the server, what a run measures).
struct SyncSummary {
    std::string map_data;
    std::optional<UserRewards> user_rewards;

    bool operator==(const SyncSummary&) const = default;

    static constexpr std::string_view recordName = "SyncSummary";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&SyncSummary::map_data>("map_data"),
            Field<&SyncSummary::user_rewards>("user_rewards"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<SyncSummary>(); }
};

} // namespace pixora
