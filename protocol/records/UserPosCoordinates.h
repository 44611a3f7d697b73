#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// One grid cell: row x, column y. (-1, -1) means no position.
struct UserPosCoordinates {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const UserPosCoordinates&) const = default;

    static constexpr std::string_view recordName = "UserPosCoordinates";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&UserPosCoordinates::x>("x"),
            Field<&UserPosCoordinates::y>("y"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<UserPosCoordinates>(); }
};

} // namespace pixora
