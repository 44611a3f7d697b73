#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Sync body: the map shown and the avatar's cell (both 0 while the avatar's row is 0 or -1).
struct SyncDataBody {
    int32_t map_id = 0;
    int32_t map_x = 0;
    int32_t map_y = 0;

    bool operator==(const SyncDataBody&) const = default;

    static constexpr std::string_view recordName = "SyncDataBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&SyncDataBody::map_id>("map_id"),
            Field<&SyncDataBody::map_x>("map_x"),
            Field<&SyncDataBody::map_y>("map_y"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<SyncDataBody>(); }
};

} // namespace pixora
