#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// One archive of published content: its name, the file the server serves,
// its exact size in bytes and its SHA-256 (lower-case hex). Main packages
// come with a content update; optional ones are installed one by one.
struct ContentPackage {
    std::string name;
    std::string file;
    int32_t size = 0;
    std::string sha256;
    bool optional = false;

    bool operator==(const ContentPackage&) const = default;

    static constexpr std::string_view recordName = "ContentPackage";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&ContentPackage::name>("name"),         Field<&ContentPackage::file>("file"),
            Field<&ContentPackage::size>("size"),         Field<&ContentPackage::sha256>("sha256"),
            Field<&ContentPackage::optional>("optional"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<ContentPackage>(); }
};

} // namespace pixora
