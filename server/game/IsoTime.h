#pragma once

#include <optional>
#include <string>

namespace pixora::server {

// Times as ISO 8601 text in UTC ("2024-03-07T18:05:00Z"): what answers carry
// in their date fields.
class IsoTime {
public:
    static std::string Format(double unixSeconds);
    static std::string Format(const std::optional<double>& unixSeconds) {
        return unixSeconds ? Format(*unixSeconds) : std::string();
    }
};

} // namespace pixora::server
