#pragma once

#include "protocol/records/MinePixelData.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// Answer of the mined-pixels request: every pixel of the map being or already mined.
struct MinedPixelsOnMap {
    std::vector<MinePixelData> pixels;

    bool operator==(const MinedPixelsOnMap&) const = default;
    static const RecordType& Type();
};

inline const RecordType& MinedPixelsOnMap::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&MinedPixelsOnMap::pixels>("pixels"),
    };
    static constexpr RecordType type{"MinedPixelsOnMap", fields};
    return type;
}

} // namespace pixora
