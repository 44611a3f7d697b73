#pragma once

#include "engine/driver/ScriptCommand.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// Reads a driver script: one command per line, words separated by blanks,
// "double quotes" around a word that holds blanks (\" and \\ escape inside),
// blank lines and lines starting with # ignored. The parser knows no verbs;
// the driver checks them.
class ScriptParser {
public:
    struct Result {
        std::vector<ScriptCommand> commands;
        // Set on the first line that cannot be read (an unclosed quote).
        std::optional<std::string> error;
        int errorLine = 0;
    };

    static Result Parse(std::string_view script);
    // Splits one line into words; empty and sets error on an unclosed quote.
    static std::vector<std::string> Tokenize(std::string_view line, std::string* error);
    // A non-negative finite number of seconds, or empty.
    static std::optional<double> ParseSeconds(std::string_view word);
};

} // namespace pixora
