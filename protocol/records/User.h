/*
 * Describes a player as one flat record with nested counters and a list of cells, mapped to JSON
 * by its field table. Since several requests share this answer, a key one of them leaves out reads
 * as zero, false, empty or absent rather than as a failure.
 */
#pragma once

#include "protocol/records/RecordType.h"
#include "protocol/records/UserPosCoordinates.h"
#include "protocol/records/UserRewards.h"

namespace pixora {

// The player: answer of sign-in, registration, password change, invitation, validation and
// profile fetch.
struct User {
    int32_t id = 0;
    bool dev = false;
    std::string token;
    std::string name;
    std::string username;
    std::string email;
    std::string created_date;
    std::string last_login;
    std::string last_online;
    std::string last_mined;
    // Absent is distinct from present with all counters at zero, and the two compare as unequal.
    std::optional<UserRewards> rewards;
    std::string state;
    int32_t loc_map_id = 0;
    std::vector<UserPosCoordinates> loc_pos;

    bool operator==(const User&) const = default;

    static constexpr std::string_view recordName = "User";
    // The C++ type of the member decides how its JSON value is checked: id must be a 32-bit
    // integer, while loc_pos must be an array of objects or null.
    static constexpr auto Fields() {
        return std::tuple{
            Field<&User::id>("id"),
            Field<&User::dev>("dev"),
            Field<&User::token>("token"),
            Field<&User::name>("name"),
            Field<&User::username>("username"),
            Field<&User::email>("email"),
            Field<&User::created_date>("created_date"),
            Field<&User::last_login>("last_login"),
            Field<&User::last_online>("last_online"),
            Field<&User::last_mined>("last_mined"),
            Field<&User::rewards>("rewards"),
            Field<&User::state>("state"),
            Field<&User::loc_map_id>("loc_map_id"),
            Field<&User::loc_pos>("loc_pos"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<User>(); }
};

} // namespace pixora
