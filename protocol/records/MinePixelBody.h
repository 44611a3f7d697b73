/*
 * Request record of four plain integers that names a player, a map and a cell, read and written
 * through its Fields table.
 */
#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Starts mining the cell at row x, column y.
struct MinePixelBody {
    int32_t user_id = 0;
    int32_t map_id = 0;
    // x counts rows and y counts columns, the reverse of the usual screen convention.
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const MinePixelBody&) const = default;

    static constexpr std::string_view recordName = "MinePixelBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MinePixelBody::user_id>("user_id"),
            Field<&MinePixelBody::map_id>("map_id"),
            Field<&MinePixelBody::x>("x"),
            Field<&MinePixelBody::y>("y"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MinePixelBody>(); }
};

} // namespace pixora
