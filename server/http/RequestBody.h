#pragma once

#include "protocol/records/RecordJson.h"

#include <optional>
#include <string>
#include <string_view>

namespace pixora::server {

// Reads a request body into its record. Stricter than the record reader
// alone: every key of the record must be there (a missing coordinate must not
// quietly read as 0). Returns the reason when the body is refused.
class RequestBody {
public:
    template <class R> static std::optional<std::string> Read(std::string_view body, R& out) {
        std::string error;
        if (!RecordJson::Read(body, out, &error))
            return error;
        return MissingKeys(body, R::Type());
    }

    // Whether the body is a JSON object with this key at its top level.
    static bool HasKey(std::string_view body, std::string_view key);
    // Names the first key of the record that the body lacks.
    static std::optional<std::string> MissingKeys(std::string_view body, const RecordType& type);
};

} // namespace pixora::server
