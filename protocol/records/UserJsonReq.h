#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Registration body.
struct UserJsonReq {
    std::string username;
    std::string password;
    std::string email;

    bool operator==(const UserJsonReq&) const = default;
    static const RecordType& Type();
};

inline const RecordType& UserJsonReq::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&UserJsonReq::username>("username"),
        Field<&UserJsonReq::password>("password"),
        Field<&UserJsonReq::email>("email"),
    };
    static constexpr RecordType type{"UserJsonReq", fields};
    return type;
}

} // namespace pixora
