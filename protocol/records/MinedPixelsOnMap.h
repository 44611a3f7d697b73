#pragma once

#include "protocol/records/MinePixelData.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// Answer of the mined-pixels request: every pixel of the map being or already mined.
// A server that offers the since extension says in version (opaque text) up to
// which version the answer is complete; since is the version the answer
// starts from: empty for every pixel of the map, else only the pixels that
// changed after it (some a little older come again, which changes nothing).
struct MinedPixelsOnMap {
    std::vector<MinePixelData> pixels;
    std::string version;
    std::string since;

    bool operator==(const MinedPixelsOnMap&) const = default;

    static constexpr std::string_view recordName = "MinedPixelsOnMap";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MinedPixelsOnMap::pixels>("pixels"),
            Field<&MinedPixelsOnMap::version>("version"),
            Field<&MinedPixelsOnMap::since>("since"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MinedPixelsOnMap>(); }
};

} // namespace pixora
