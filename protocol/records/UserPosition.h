/*
 * Ties a player and a map to a list of cells; the JSON code fills the list by appending one
 * UserPosCoordinates per array entry.
 */
#pragma once

#include "protocol/records/RecordType.h"
#include "protocol/records/UserPosCoordinates.h"

namespace pixora {

// The player's own stored positions.
struct UserPosition {
    int32_t user_id = 0;
    int32_t map_id = 0;
    // An empty list is written as an empty array, and a null reads as an empty list.
    std::vector<UserPosCoordinates> map_pos;

    bool operator==(const UserPosition&) const = default;

    static constexpr std::string_view recordName = "UserPosition";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&UserPosition::user_id>("user_id"),
            Field<&UserPosition::map_id>("map_id"),
            Field<&UserPosition::map_pos>("map_pos"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<UserPosition>(); }
};

} // namespace pixora
