/*
 * Carries one address as a JSON object with a single key.
 */
#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Invitation of a friend by e-mail address.
struct InviteFriendBody {
    // Held as plain text; the record itself checks no format, so an empty string is representable
    // too.
    std::string email;

    bool operator==(const InviteFriendBody&) const = default;

    static constexpr std::string_view recordName = "InviteFriendBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&InviteFriendBody::email>("email"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<InviteFriendBody>(); }
};

} // namespace pixora
