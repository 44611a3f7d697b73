/*
 * Holds one text and lists it in a field table, through which the shared JSON code reads and
 * writes it; a missing key leaves it empty.
 */
#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// The body of every failed answer.
struct ServerDebug {
    std::string detail;

    bool operator==(const ServerDebug&) const = default;

    static constexpr std::string_view recordName = "ServerDebug";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&ServerDebug::detail>("detail"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<ServerDebug>(); }
};

} // namespace pixora
