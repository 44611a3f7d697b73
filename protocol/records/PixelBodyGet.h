#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Asks for the state of the cell at row x, column y.
struct PixelBodyGet {
    int32_t map_id = 0;
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const PixelBodyGet&) const = default;

    static constexpr std::string_view recordName = "PixelBodyGet";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&PixelBodyGet::map_id>("map_id"),
            Field<&PixelBodyGet::x>("x"),
            Field<&PixelBodyGet::y>("y"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<PixelBodyGet>(); }
};

} // namespace pixora
