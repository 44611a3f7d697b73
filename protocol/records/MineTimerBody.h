/*
 * Request record pairing a player with a number of seconds, turned to and from JSON through its
 * Fields table.
 */
#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Takes seconds (1 to 30) off the player's current mining timer.
struct MineTimerBody {
    int32_t user_id = 0;
    // The record does not enforce the range; any int32_t is stored and written.
    int32_t seconds = 0;

    bool operator==(const MineTimerBody&) const = default;

    static constexpr std::string_view recordName = "MineTimerBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MineTimerBody::user_id>("user_id"),
            Field<&MineTimerBody::seconds>("seconds"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MineTimerBody>(); }
};

} // namespace pixora
