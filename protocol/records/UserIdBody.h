#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Names one player: the profile shown or invited, or the signed-in player for rewards
// and the jam bonus.
struct UserIdBody {
    int32_t user_id = 0;

    bool operator==(const UserIdBody&) const = default;
    static const RecordType& Type();
};

inline const RecordType& UserIdBody::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&UserIdBody::user_id>("user_id"),
    };
    static constexpr RecordType type{"UserIdBody", fields};
    return type;
}

} // namespace pixora
