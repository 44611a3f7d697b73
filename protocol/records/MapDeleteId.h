/*
 * Request record with a single int32_t, written as {"map_id":7} for map 7; the Fields table drives
 * both reading and writing.
 */
#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// The map to deactivate.
struct MapDeleteId {
    int32_t map_id = 0;

    bool operator==(const MapDeleteId&) const = default;

    static constexpr std::string_view recordName = "MapDeleteId";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MapDeleteId::map_id>("map_id"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MapDeleteId>(); }
};

} // namespace pixora
