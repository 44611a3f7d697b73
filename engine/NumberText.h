#pragma once

#include <charconv>
#include <string>

namespace pixora {

// The shortest text that reads back as the same number ("3.5", "-0.25", "63"),
// as log lines quote times and amounts.
inline std::string NumberText(float number) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

} // namespace pixora
