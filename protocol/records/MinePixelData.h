#pragma once

#include "protocol/records/ContentRewards.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// One pixel's mining: answer of mine-pixel and get-pixel, entries of the mined-pixels
// answer and the sync's current mining pixel. finish is Unix seconds (UTC).
struct MinePixelData {
    double finish = 0.0;
    bool mining = false;
    bool queued = false;
    int32_t layer = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t id = 0;
    int32_t user_id = 0;
    int32_t map_id = 0;
    std::optional<ContentRewards> content;

    bool operator==(const MinePixelData&) const = default;

    static constexpr std::string_view recordName = "MinePixelData";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MinePixelData::finish>("finish"), Field<&MinePixelData::mining>("mining"),
            Field<&MinePixelData::queued>("queued"), Field<&MinePixelData::layer>("layer"),
            Field<&MinePixelData::x>("x"),           Field<&MinePixelData::y>("y"),
            Field<&MinePixelData::id>("id"),         Field<&MinePixelData::user_id>("user_id"),
            Field<&MinePixelData::map_id>("map_id"), Field<&MinePixelData::content>("content"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MinePixelData>(); }
};

} // namespace pixora
