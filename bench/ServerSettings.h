#pragma once

// The repository's server settings with some values changed, written for a
// benchmark's server beside a copy of the endpoint file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pixora::bench {

// Each change replaces the first occurrence of its text (a whole `key = value`
// line of config/server.toml); returns the path of the settings file written.
inline std::filesystem::path
WriteServerSettings(const std::filesystem::path& dir, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& changes) {
    std::ifstream in("config/server.toml");
    std::stringstream text;
    text << in.rdbuf();
    std::string settings = text.str();
    for (const auto& [from, to] : changes)
        if (size_t at = settings.find(from); at != std::string::npos)
            settings.replace(at, from.size(), to);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name) << settings;
    std::filesystem::copy_file("config/endpoints.toml", dir / "endpoints.toml",
                               std::filesystem::copy_options::overwrite_existing);
    return dir / name;
}

} // namespace pixora::bench
