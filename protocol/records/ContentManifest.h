#pragma once

#include "protocol/records/ContentPackage.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// What the server publishes about its content: the content version, the
// lowest main build of the app that may use it, release notes and the
// packages. It travels signed, inside SignedManifest.
struct ContentManifest {
    std::string content_version;
    int32_t min_build = 0;
    std::string notes;
    std::vector<ContentPackage> packages;

    bool operator==(const ContentManifest&) const = default;

    static constexpr std::string_view recordName = "ContentManifest";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&ContentManifest::content_version>("content_version"),
            Field<&ContentManifest::min_build>("min_build"),
            Field<&ContentManifest::notes>("notes"),
            Field<&ContentManifest::packages>("packages"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<ContentManifest>(); }
};

} // namespace pixora
