#pragma once

#include "protocol/records/PixelRewards.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// What a pixel yielded and how many of it.
struct ContentRewards {
    std::optional<PixelRewards> reward;
    int32_t quantity = 0;

    bool operator==(const ContentRewards&) const = default;
    static const RecordType& Type();
};

inline const RecordType& ContentRewards::Type() {
    static constexpr FieldSpec fields[] = {
        Field<&ContentRewards::reward>("reward"),
        Field<&ContentRewards::quantity>("quantity"),
    };
    static constexpr RecordType type{"ContentRewards", fields};
    return type;
}

} // namespace pixora
