#pragma once

#include "protocol/records/RecordType.h"
#include "protocol/records/UserPosCoordinates.h"

#include <string>
#include <vector>

namespace pixora {

// Another player on the map with his positions.
struct UsersOnMap {
    int32_t user_id = 0;
    int32_t map_id = 0;
    std::vector<UserPosCoordinates> map_pos;
    // The player's user name; empty from a server that does not send it.
    std::string username;

    bool operator==(const UsersOnMap&) const = default;

    static constexpr std::string_view recordName = "UsersOnMap";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&UsersOnMap::user_id>("user_id"),
            Field<&UsersOnMap::map_id>("map_id"),
            Field<&UsersOnMap::map_pos>("map_pos"),
            Field<&UsersOnMap::username>("username"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<UsersOnMap>(); }
};

} // namespace pixora
