#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace pixora::server {

// Writes the Prometheus text exposition format (version 0.0.4): a family's
// "# HELP" and "# TYPE" lines, then its samples, each "name{labels} value".
// Label values are escaped (backslash, double quote, newline); help texts
// their backslashes and newlines.
class MetricsText {
public:
    using Labels = std::initializer_list<std::pair<std::string_view, std::string_view>>;
    static constexpr const char* contentType = "text/plain; version=0.0.4; charset=utf-8";

    // type: "counter", "gauge" or "histogram".
    void Family(std::string_view name, std::string_view type, std::string_view help);
    void Sample(std::string_view name, Labels labels, double value);
    void Sample(std::string_view name, double value) { Sample(name, {}, value); }
    std::string Take() { return std::move(text); }

    // A number as Prometheus reads it: whole numbers without a fraction,
    // "+Inf" for infinity.
    static std::string Number(double value);

private:
    std::string text;
};

} // namespace pixora::server
