#pragma once

#include "protocol/records/MapRewards.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// The settings block of a map.
struct MapSettings {
    std::optional<MapRewards> rewards;

    bool operator==(const MapSettings&) const = default;
    static const RecordType& Type();
};

inline const RecordType& MapSettings::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&MapSettings::rewards>("rewards"),
    };
    static constexpr RecordType type{"MapSettings", fields};
    return type;
}

} // namespace pixora
