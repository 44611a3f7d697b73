#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Subscribes a player to a map of the map list.
struct MapListData {
    int32_t user_id = 0;
    int32_t map_id = 0;

    bool operator==(const MapListData&) const = default;

    static constexpr std::string_view recordName = "MapListData";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MapListData::user_id>("user_id"),
            Field<&MapListData::map_id>("map_id"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MapListData>(); }
};

} // namespace pixora
