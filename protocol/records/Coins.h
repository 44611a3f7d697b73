#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Totals of one reward kind on a map: how many it holds and how many are left.
struct Coins {
    int32_t defined = 0;
    int32_t left = 0;

    bool operator==(const Coins&) const = default;
    static const RecordType& Type();
};

inline const RecordType& Coins::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&Coins::defined>("defined"),
        Field<&Coins::left>("left"),
    };
    static constexpr RecordType type{"Coins", fields};
    return type;
}

} // namespace pixora
