#pragma once

#include <string>
#include <vector>

namespace pixora {

// One line of a driver script: the verb and its words after quote handling.
struct ScriptCommand {
    int line = 0;       // 1-based line number in the script
    std::string source; // the line as written, trimmed, for failure messages
    std::string verb;
    std::vector<std::string> args;

    // The words from index first on joined by single spaces (a quoted word keeps its inner spacing).
    std::string Join(size_t first = 0) const;
};

} // namespace pixora
