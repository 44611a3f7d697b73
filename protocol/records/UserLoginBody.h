/*
 * Pairs two texts with their JSON keys for the shared writer.
 */
#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Sign-in body: the user-name field's text and the password.
struct UserLoginBody {
    std::string credential;
    std::string password;

    bool operator==(const UserLoginBody&) const = default;

    static constexpr std::string_view recordName = "UserLoginBody";
    // The key "password" fits its eight-byte head exactly, while "credential" has ten bytes, so
    // its head covers just "credenti".
    static constexpr auto Fields() {
        return std::tuple{
            Field<&UserLoginBody::credential>("credential"),
            Field<&UserLoginBody::password>("password"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<UserLoginBody>(); }
};

} // namespace pixora
