#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Asks for the mined pixels of one map.
struct MinedPixelsBody {
    int32_t map_id = 0;

    bool operator==(const MinedPixelsBody&) const = default;

    static constexpr std::string_view recordName = "MinedPixelsBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MinedPixelsBody::map_id>("map_id"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MinedPixelsBody>(); }
};

} // namespace pixora
