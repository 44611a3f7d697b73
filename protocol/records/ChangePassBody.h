#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Password-change body: user name, current password, new password twice.
struct ChangePassBody {
    std::string credential;
    std::string password;
    std::string new_password;
    std::string confirm_new_password;

    bool operator==(const ChangePassBody&) const = default;
    static const RecordType& Type();
};

inline const RecordType& ChangePassBody::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&ChangePassBody::credential>("credential"),
        Field<&ChangePassBody::password>("password"),
        Field<&ChangePassBody::new_password>("new_password"),
        Field<&ChangePassBody::confirm_new_password>("confirm_new_password"),
    };
    static constexpr RecordType type{"ChangePassBody", fields};
    return type;
}

} // namespace pixora
