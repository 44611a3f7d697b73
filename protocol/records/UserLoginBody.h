#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Sign-in body: the user-name field's text and the password.
struct UserLoginBody {
    std::string credential;
    std::string password;

    bool operator==(const UserLoginBody&) const = default;
    static const RecordType& Type();
};

inline const RecordType& UserLoginBody::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&UserLoginBody::credential>("credential"),
        Field<&UserLoginBody::password>("password"),
    };
    static constexpr RecordType type{"UserLoginBody", fields};
    return type;
}

} // namespace pixora
