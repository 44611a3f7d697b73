#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// A new map from the administration tool: name, rows, cells per row, users value.
struct CreateMapBody {
    std::string name;
    int32_t x_size = 0;
    int32_t y_size = 0;
    int32_t users = 0;

    bool operator==(const CreateMapBody&) const = default;

    static constexpr std::string_view recordName = "CreateMapBody";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&CreateMapBody::name>("name"),
            Field<&CreateMapBody::x_size>("x_size"),
            Field<&CreateMapBody::y_size>("y_size"),
            Field<&CreateMapBody::users>("users"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<CreateMapBody>(); }
};

} // namespace pixora
