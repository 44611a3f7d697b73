#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// The map to deactivate.
struct MapDeleteId {
    int32_t map_id = 0;

    bool operator==(const MapDeleteId&) const = default;
    static const RecordType& Type();
};

inline const RecordType& MapDeleteId::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&MapDeleteId::map_id>("map_id"),
    };
    static constexpr RecordType type{"MapDeleteId", fields};
    return type;
}

} // namespace pixora
