/*
 * Wraps the optional MapRewards in its own JSON level, so a reader must check rewards before
 * reaching any coin entry inside it.
 */
#pragma once

#include "protocol/records/MapRewards.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// The settings block of a map.
struct MapSettings {
    std::optional<MapRewards> rewards;

    bool operator==(const MapSettings&) const = default;

    static constexpr std::string_view recordName = "MapSettings";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MapSettings::rewards>("rewards"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MapSettings>(); }
};

} // namespace pixora
