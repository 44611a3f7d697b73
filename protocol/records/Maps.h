#pragma once

#include "protocol/records/MapDataJSON.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// Answer of the map-list request, maps in the server's order.
struct Maps {
    std::vector<MapDataJSON> maps;

    bool operator==(const Maps&) const = default;
    static const RecordType& Type();
};

inline const RecordType& Maps::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&Maps::maps>("maps"),
    };
    static constexpr RecordType type{"Maps", fields};
    return type;
}

} // namespace pixora
