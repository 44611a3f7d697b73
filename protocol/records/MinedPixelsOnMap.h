#pragma once

#include "protocol/records/MinePixelData.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// Answer of the mined-pixels request: every pixel of the map being or already mined.
struct MinedPixelsOnMap {
    std::vector<MinePixelData> pixels;

    bool operator==(const MinedPixelsOnMap&) const = default;

    static constexpr std::string_view recordName = "MinedPixelsOnMap";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MinedPixelsOnMap::pixels>("pixels"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MinedPixelsOnMap>(); }
};

} // namespace pixora
