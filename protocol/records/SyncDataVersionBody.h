#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Sync body with the version of the map string the client holds, so an
// answer on an unchanged map leaves the string out. Sent only to a server
// whose sync answers name a map_version; others get SyncDataBody.
struct SyncDataVersionBody {
    int32_t map_id = 0;
    int32_t map_x = 0;
    int32_t map_y = 0;
    std::string map_version;

    bool operator==(const SyncDataVersionBody&) const = default;

    static constexpr std::string_view recordName = "SyncDataVersionBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&SyncDataVersionBody::map_id>("map_id"),
            Field<&SyncDataVersionBody::map_x>("map_x"),
            Field<&SyncDataVersionBody::map_y>("map_y"),
            Field<&SyncDataVersionBody::map_version>("map_version"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<SyncDataVersionBody>(); }
};

} // namespace pixora
