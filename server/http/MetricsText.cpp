/*
 * Builds the metrics page by appending to one string. A caller writes a family's header and then
 * its samples, since nothing here checks or restores that order, and Take moves the text out at
 * the end.
 */
#include "server/http/MetricsText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace pixora::server {

void MetricsText::Family(std::string_view name, std::string_view type, std::string_view help) {
    text += "# HELP ";
    text += name;
    text += ' ';
    for (char c : help) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    text += "\n# TYPE ";
    text += name;
    text += ' ';
    text += type;
    text += '\n';
}

void MetricsText::Sample(std::string_view name, Labels labels, double value) {
    text += name;
    // Without labels the braces are left out too.
    if (labels.size() > 0) {
        text += '{';
        bool first = true;
        for (const auto& [key, labelValue] : labels) {
            if (!first)
                text += ',';
            first = false;
            text += key;
            text += "=\"";
            for (char c : labelValue) {
                // A label value ends at a bare quote, so a map named a"b is written as a\"b.
                if (c == '\\' || c == '"')
                    text += '\\';
                // A raw line break would end the sample early, so it becomes a backslash and an n.
                if (c == '\n') {
                    text += "\\n";
                    continue;
                }
                text += c;
            }
            text += '"';
        }
        text += '}';
    }
    text += ' ';
    text += Number(value);
    text += '\n';
}

std::string MetricsText::Number(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    char buffer[32];
    // Below 2 to the 53rd a double holds whole numbers exactly and the cast cannot overflow: 3.0
    // gives "3", while 2.5 goes on to the general form.
    if (std::fabs(value) < 9007199254740992.0 && value == std::floor(value)) {
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
        return std::string(buffer, end);
    }
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : "NaN";
}

} // namespace pixora::server
