#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// Answer of the jam-timer request: "left|run|cycle" seconds as one text.
struct JamTimerJSON {
    std::string timer;

    bool operator==(const JamTimerJSON&) const = default;

    static constexpr std::string_view recordName = "JamTimerJSON";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&JamTimerJSON::timer>("timer"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<JamTimerJSON>(); }
};

} // namespace pixora
