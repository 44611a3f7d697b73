#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pixora {

// The data file of installed content, content.toml in each content folder:
// settings tables that the scenes read (texts, colours, sound settings...),
// limited to the sections the settings allow, so content can never change an
// address, a key or anything else the program trusts.
class ContentData {
public:
    static constexpr const char* fileName = "content.toml";

    // true when folder's content.toml is absent, or valid TOML whose every
    // top-level entry is a table of an allowed section (comma-separated
    // names); otherwise error says what is wrong.
    static bool Check(const std::filesystem::path& folder, const std::string& sections, std::string& error);
    // The data of the folders merged in order (later ones win, key by key), as
    // TOML text; folders that do not pass Check are left out with a log line.
    static std::string Merge(const std::vector<std::filesystem::path>& folders, const std::string& sections);
};

} // namespace pixora
