#pragma once

#include <string_view>

namespace pixora::server {

// The e-mail rule players meet when they register: a local part of word
// characters (any script's letters, digits, marks, connectors) and signs in
// runs separated by single points, then "@" and either dotted labels ending
// in 2 to 4 ASCII letters or a dotted quad of numbers. Case-sensitive, the
// whole text must match, nothing is trimmed.
class EmailPattern {
public:
    // Texts longer than maxLength bytes are refused without matching.
    static bool Matches(std::string_view text, size_t maxLength = 254);
};

} // namespace pixora::server
