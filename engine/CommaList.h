#pragma once

#include "engine/TrimSpace.h"

#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// The names of a comma-separated setting, blanks trimmed, empty names left
// out: "TreeCut, Coin," -> {"TreeCut", "Coin"}.
inline std::vector<std::string> CommaList(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view name = TrimSpace(list.substr(0, comma));
        if (!name.empty())
            names.emplace_back(name);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return names;
}

} // namespace pixora
