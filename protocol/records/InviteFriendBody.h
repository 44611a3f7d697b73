#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Invitation of a friend by e-mail address.
struct InviteFriendBody {
    std::string email;

    bool operator==(const InviteFriendBody&) const = default;
    static const RecordType& Type();
};

inline const RecordType& InviteFriendBody::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&InviteFriendBody::email>("email"),
    };
    static constexpr RecordType type{"InviteFriendBody", fields};
    return type;
}

} // namespace pixora
