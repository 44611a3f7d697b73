#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Asks for the mined pixels of one map that changed after a version the client
// holds (the version of an earlier answer of the same server). Sent only to a
// server whose answers name a version; others get MinedPixelsBody.
struct MinedPixelsSinceBody {
    int32_t map_id = 0;
    std::string since;

    bool operator==(const MinedPixelsSinceBody&) const = default;

    static constexpr std::string_view recordName = "MinedPixelsSinceBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MinedPixelsSinceBody::map_id>("map_id"),
            Field<&MinedPixelsSinceBody::since>("since"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MinedPixelsSinceBody>(); }
};

} // namespace pixora
