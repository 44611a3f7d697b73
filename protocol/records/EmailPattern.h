#pragma once

#include <cstddef>
#include <string_view>

namespace pixora {

// The e-mail rule players meet when they register, on the client as they type
// and on the server when the account is made: a local part of word characters
// (any script's letters, decimal digits, combining marks, connectors) and the
// signs !#$%&'*+-/=?^_`{|}~ in runs separated by single points, then "@" and
// either dotted labels ending in 2 to 4 ASCII letters or four dotted groups of
// 1 to 3 digits. Case-sensitive; the whole text must match, nothing is trimmed.
class EmailPattern {
public:
    static constexpr size_t defaultMaxLength = 254;

    // Texts longer than maxLength UTF-16 units, and texts that are not valid
    // UTF-8, are refused.
    static bool Matches(std::string_view text, size_t maxLength = defaultMaxLength);
};

} // namespace pixora
