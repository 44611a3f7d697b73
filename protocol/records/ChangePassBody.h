/*
 * Carries the four texts of a password change as one record, with Fields() tying each member to
 * its JSON key.
 */
#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Password-change body: user name, current password, new password twice.
struct ChangePassBody {
    std::string credential;
    std::string password;
    std::string new_password;
    // Travels beside new_password as a separate value; nothing in this record compares the two, so
    // a mismatch can be represented and sent.
    std::string confirm_new_password;

    bool operator==(const ChangePassBody&) const = default;

    static constexpr std::string_view recordName = "ChangePassBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&ChangePassBody::credential>("credential"),
            Field<&ChangePassBody::password>("password"),
            Field<&ChangePassBody::new_password>("new_password"),
            Field<&ChangePassBody::confirm_new_password>("confirm_new_password"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<ChangePassBody>(); }
};

} // namespace pixora
