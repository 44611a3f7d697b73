#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Starts mining the cell at row x, column y.
struct MinePixelBody {
    int32_t user_id = 0;
    int32_t map_id = 0;
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const MinePixelBody&) const = default;
    static const RecordType& Type();
};

inline const RecordType& MinePixelBody::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&MinePixelBody::user_id>("user_id"),
        Field<&MinePixelBody::map_id>("map_id"),
        Field<&MinePixelBody::x>("x"),
        Field<&MinePixelBody::y>("y"),
    };
    static constexpr RecordType type{"MinePixelBody", fields};
    return type;
}

} // namespace pixora
