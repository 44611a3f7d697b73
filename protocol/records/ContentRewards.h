/*
 * Pairs an optional nested reward with a count, so that an answer without a reward stays distinct
 * from one whose reward holds default values.
 */
#pragma once

#include "protocol/records/PixelRewards.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// What a pixel yielded and how many of it.
struct ContentRewards {
    // Test for a value before reading; quantity does not depend on it.
    std::optional<PixelRewards> reward;
    int32_t quantity = 0;

    bool operator==(const ContentRewards&) const = default;

    static constexpr std::string_view recordName = "ContentRewards";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&ContentRewards::reward>("reward"),
            Field<&ContentRewards::quantity>("quantity"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<ContentRewards>(); }
};

} // namespace pixora
