/*
 * Carries three texts to the JSON writer by way of its field table.
 */
#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Registration body.
struct UserJsonReq {
    std::string username;
    std::string password;
    std::string email;

    bool operator==(const UserJsonReq&) const = default;

    static constexpr std::string_view recordName = "UserJsonReq";
    // Keys go out in this order whatever the order of the members; an empty text still gets its
    // key, as the writer skips no field.
    static constexpr auto Fields() {
        return std::tuple{
            Field<&UserJsonReq::username>("username"),
            Field<&UserJsonReq::password>("password"),
            Field<&UserJsonReq::email>("email"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<UserJsonReq>(); }
};

} // namespace pixora
