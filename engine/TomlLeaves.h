#pragma once

#include <toml++/toml.h>

#include <string>
#include <vector>

namespace pixora {

// The dotted paths of every value in a settings table ("server.port"); an
// array is one value. Used to name keys that nobody reads (a typo is warned
// about, never silently ignored).
inline void TomlLeaves(const toml::table& table, const std::string& prefix, std::vector<std::string>& out) {
    for (const auto& [key, node] : table) {
        std::string path = prefix.empty() ? std::string(key.str()) : prefix + "." + std::string(key.str());
        if (const toml::table* inner = node.as_table())
            TomlLeaves(*inner, path, out);
        else
            out.push_back(std::move(path));
    }
}

inline std::vector<std::string> TomlLeaves(const toml::table& table) {
    std::vector<std::string> out;
    TomlLeaves(table, "", out);
    return out;
}

} // namespace pixora
