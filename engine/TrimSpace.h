#pragma once

#include <string_view>

namespace pixora {

// The text without the blanks (space, tab, CR, LF) at either end.
inline std::string_view TrimSpace(std::string_view s) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

} // namespace pixora
