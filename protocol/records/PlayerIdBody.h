#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// The signed-in player's id as decimal text, registered as the push-notification target.
struct PlayerIdBody {
    std::string player_id;

    bool operator==(const PlayerIdBody&) const = default;
    static const RecordType& Type();
};

inline const RecordType& PlayerIdBody::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&PlayerIdBody::player_id>("player_id"),
    };
    static constexpr RecordType type{"PlayerIdBody", fields};
    return type;
}

} // namespace pixora
