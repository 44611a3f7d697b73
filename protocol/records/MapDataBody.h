#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Asks for the full description of one map.
struct MapDataBody {
    int32_t map_id = 0;

    bool operator==(const MapDataBody&) const = default;
    static const RecordType& Type();
};

inline const RecordType& MapDataBody::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&MapDataBody::map_id>("map_id"),
    };
    static constexpr RecordType type{"MapDataBody", fields};
    return type;
}

} // namespace pixora
