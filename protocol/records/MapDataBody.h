#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Asks for the full description of one map.
struct MapDataBody {
    int32_t map_id = 0;

    bool operator==(const MapDataBody&) const = default;

    static constexpr std::string_view recordName = "MapDataBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MapDataBody::map_id>("map_id"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MapDataBody>(); }
};

} // namespace pixora
