/*
 * Groups three optional Coins records under one JSON object, each present or absent independently
 * of the others.
 */
#pragma once

#include "protocol/records/Coins.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// The reward totals of a map (inside MapSettings and SyncData).
struct MapRewards {
    // An empty optional is written as null, and reading null leaves the member as it was, so test
    // before use.
    std::optional<Coins> coin_aur;
    std::optional<Coins> coin_lucky;
    std::optional<Coins> fruit;

    bool operator==(const MapRewards&) const = default;

    static constexpr std::string_view recordName = "MapRewards";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MapRewards::coin_aur>("coin_aur"),
            Field<&MapRewards::coin_lucky>("coin_lucky"),
            Field<&MapRewards::fruit>("fruit"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MapRewards>(); }
};

} // namespace pixora
