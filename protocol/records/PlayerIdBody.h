#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// The signed-in player's id as decimal text, registered as the push-notification target.
struct PlayerIdBody {
    std::string player_id;

    bool operator==(const PlayerIdBody&) const = default;

    static constexpr std::string_view recordName = "PlayerIdBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&PlayerIdBody::player_id>("player_id"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<PlayerIdBody>(); }
};

} // namespace pixora
