#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// The body of every failed answer.
struct ServerDebug {
    std::string detail;

    bool operator==(const ServerDebug&) const = default;
    static const RecordType& Type();
};

inline const RecordType& ServerDebug::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&ServerDebug::detail>("detail"),
    };
    static constexpr RecordType type{"ServerDebug", fields};
    return type;
}

} // namespace pixora
