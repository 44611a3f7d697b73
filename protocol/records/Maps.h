#pragma once

#include "protocol/records/MapDataJSON.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// Answer of the map-list request, maps in the server's order.
struct Maps {
    std::vector<MapDataJSON> maps;

    bool operator==(const Maps&) const = default;

    static constexpr std::string_view recordName = "Maps";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&Maps::maps>("maps"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<Maps>(); }
};

} // namespace pixora
