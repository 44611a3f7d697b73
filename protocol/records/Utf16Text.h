#pragma once

#include <cstddef>
#include <string_view>

namespace pixora {

// Text lengths as players' phones count them: UTF-16 code units, so "ü" is
// one unit and a character outside the basic plane (most emoji) is two.
// Client field checks and server rules use the same count.
class Utf16Text {
public:
    // Units of a UTF-8 text. A malformed byte counts as one unit, as a
    // decoder that replaces it would show it.
    static size_t Length(std::string_view utf8);
};

} // namespace pixora
