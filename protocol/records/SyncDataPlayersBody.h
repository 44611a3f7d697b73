#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Sync body with the versions of the map string and of the players list the
// client holds (the map's may be empty: none held), so an answer lists only
// the players who changed since. Sent only to a server whose sync answers
// name a players_version.
struct SyncDataPlayersBody {
    int32_t map_id = 0;
    int32_t map_x = 0;
    int32_t map_y = 0;
    std::string map_version;
    std::string players_version;

    bool operator==(const SyncDataPlayersBody&) const = default;

    static constexpr std::string_view recordName = "SyncDataPlayersBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&SyncDataPlayersBody::map_id>("map_id"),
            Field<&SyncDataPlayersBody::map_x>("map_x"),
            Field<&SyncDataPlayersBody::map_y>("map_y"),
            Field<&SyncDataPlayersBody::map_version>("map_version"),
            Field<&SyncDataPlayersBody::players_version>("players_version"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<SyncDataPlayersBody>(); }
};

} // namespace pixora
