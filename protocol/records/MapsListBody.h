#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Map-list body; status is always the text "true".
struct MapsListBody {
    std::string status;

    bool operator==(const MapsListBody&) const = default;
    static const RecordType& Type();
};

inline const RecordType& MapsListBody::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&MapsListBody::status>("status"),
    };
    static constexpr RecordType type{"MapsListBody", fields};
    return type;
}

} // namespace pixora
