#pragma once

#include "protocol/records/RecordType.h"

namespace pixora {

// The content manifest as the server serves it: the manifest's JSON text
// exactly as it was signed, and the Ed25519 signature of those bytes
// (base64). Keeping the signed bytes as text spares both sides any agreement
// on how JSON is spelled.
struct SignedManifest {
    std::string manifest;
    std::string signature;

    bool operator==(const SignedManifest&) const = default;

    static constexpr std::string_view recordName = "SignedManifest";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&SignedManifest::manifest>("manifest"),
            Field<&SignedManifest::signature>("signature"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<SignedManifest>(); }
};

} // namespace pixora
