#pragma once

#include "protocol/records/UserPosCoordinates.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// The player's own stored positions.
struct UserPosition {
    int32_t user_id = 0;
    int32_t map_id = 0;
    std::vector<UserPosCoordinates> map_pos;

    bool operator==(const UserPosition&) const = default;
    static const RecordType& Type();
};

inline const RecordType& UserPosition::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&UserPosition::user_id>("user_id"),
        Field<&UserPosition::map_id>("map_id"),
        Field<&UserPosition::map_pos>("map_pos"),
    };
    static constexpr RecordType type{"UserPosition", fields};
    return type;
}

} // namespace pixora
