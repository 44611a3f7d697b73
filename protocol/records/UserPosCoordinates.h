#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// One grid cell: row x, column y. (-1, -1) means no position.
struct UserPosCoordinates {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const UserPosCoordinates&) const = default;
    static const RecordType& Type();
};

inline const RecordType& UserPosCoordinates::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&UserPosCoordinates::x>("x"),
        Field<&UserPosCoordinates::y>("y"),
    };
    static constexpr RecordType type{"UserPosCoordinates", fields};
    return type;
}

} // namespace pixora
