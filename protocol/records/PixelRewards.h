/*
 * Plain record of five integers and two texts describing one reward kind, compared member by
 * member and carried as a flat JSON object.
 */
#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// The reward kind of a pixel; name is matched by exact text.
struct PixelRewards {
    int32_t id = 0;
    std::string name;
    std::string code;
    int32_t cap = 0;
    int32_t prob = 0;
    int32_t low = 0;
    int32_t high = 0;

    bool operator==(const PixelRewards&) const = default;

    static constexpr std::string_view recordName = "PixelRewards";
    static constexpr auto Fields() {
        // This order is the order written; the reader also tries it first and handles keys in
        // another order in a slower second pass.
        return std::tuple{
            Field<&PixelRewards::id>("id"),     Field<&PixelRewards::name>("name"),
            Field<&PixelRewards::code>("code"), Field<&PixelRewards::cap>("cap"),
            Field<&PixelRewards::prob>("prob"), Field<&PixelRewards::low>("low"),
            Field<&PixelRewards::high>("high"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<PixelRewards>(); }
};

} // namespace pixora
