#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Totals of one reward kind on a map: how many it holds and how many are left.
struct Coins {
    int32_t defined = 0;
    int32_t left = 0;

    bool operator==(const Coins&) const = default;

    static constexpr std::string_view recordName = "Coins";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&Coins::defined>("defined"),
            Field<&Coins::left>("left"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<Coins>(); }
};

} // namespace pixora
