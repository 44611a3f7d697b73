#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// What every name shown to other players (a user name, a map name) must not
// be: blank (only spaces of any kind), or carrying characters that hide or
// disguise what a reader sees: control characters (C0, DEL, C1, line and
// paragraph separators), bidirectional overrides, embeddings, isolates and
// marks, and zero-width characters (spaces, joiners, the word joiner, the
// byte-order mark). Text that is not valid UTF-8 is refused too.
class NameRule {
public:
    // Why the name breaks the rule, as the end of a sentence about it
    // ("must not be blank"), or nothing when it keeps it.
    static std::optional<std::string> Problem(std::string_view name);
};

} // namespace pixora
