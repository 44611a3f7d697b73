#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Asks for the mined pixels of one map.
struct MinedPixelsBody {
    int32_t map_id = 0;

    bool operator==(const MinedPixelsBody&) const = default;
    static const RecordType& Type();
};

inline const RecordType& MinedPixelsBody::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&MinedPixelsBody::map_id>("map_id"),
    };
    static constexpr RecordType type{"MinedPixelsBody", fields};
    return type;
}

} // namespace pixora
