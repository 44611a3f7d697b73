#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Names one player: the profile shown or invited, or the signed-in player for rewards
// and the jam bonus.
struct UserIdBody {
    int32_t user_id = 0;

    bool operator==(const UserIdBody&) const = default;

    static constexpr std::string_view recordName = "UserIdBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&UserIdBody::user_id>("user_id"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<UserIdBody>(); }
};

} // namespace pixora
