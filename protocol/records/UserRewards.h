#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// The player's counters: inside User and SyncData, and the whole answer of the rewards
// and jam-bonus requests.
struct UserRewards {
    int32_t jam = 0;
    int32_t coin_aur = 0;
    int32_t coin_lucky = 0;
    int32_t fruit = 0;

    bool operator==(const UserRewards&) const = default;

    static constexpr std::string_view recordName = "UserRewards";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&UserRewards::jam>("jam"),
            Field<&UserRewards::coin_aur>("coin_aur"),
            Field<&UserRewards::coin_lucky>("coin_lucky"),
            Field<&UserRewards::fruit>("fruit"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<UserRewards>(); }
};

} // namespace pixora
