#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Map-list body; status is always the text "true".
struct MapsListBody {
    std::string status;

    bool operator==(const MapsListBody&) const = default;

    static constexpr std::string_view recordName = "MapsListBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MapsListBody::status>("status"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MapsListBody>(); }
};

} // namespace pixora
