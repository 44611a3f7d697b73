#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Answer of the jam-timer request: "left|run|cycle" seconds as one text.
struct JamTimerJSON {
    std::string timer;

    bool operator==(const JamTimerJSON&) const = default;
    static const RecordType& Type();
};

inline const RecordType& JamTimerJSON::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&JamTimerJSON::timer>("timer"),
    };
    static constexpr RecordType type{"JamTimerJSON", fields};
    return type;
}

} // namespace pixora
