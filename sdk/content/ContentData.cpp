/*
 * Turns the content.toml files of content folders into one TOML text. Check and Merge both go
 * through Read, which caps the size, parses the file and checks its sections, so a file that
 * passed at install time is checked again whenever it is merged. A bad file makes Check fail,
 * while Merge logs it and goes on with the other folders. Nothing is kept between calls.
 */
#include "sdk/content/ContentData.h"

#include "engine/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "sdk/content/ContentPatcherSettings.h"

#include <toml++/toml.h>

#include <algorithm>
#include <optional>
#include <sstream>

namespace pixora {
namespace {

constexpr size_t maxDataBytes = 1024 * 1024;

bool Allowed(std::string_view section, const std::string& sections) {
    const std::vector<std::string> names = ContentPatcherSettings::Names(sections);
    return std::find(names.begin(), names.end(), section) != names.end();
}

// The checked table of folder, or nothing (absent file: an empty table).
std::optional<toml::table> Read(const std::filesystem::path& folder, const std::string& sections,
                                std::string& error) {
    const std::filesystem::path file = folder / ContentData::fileName;
    AtomicFile::ReadResult read = AtomicFile::Read(file, maxDataBytes);
    // A folder without the file counts as content with no data: Check passes it and Merge adds
    // nothing for it.
    if (read.status == AtomicFile::ReadStatus::Missing)
        return toml::table{};
    if (read.status != AtomicFile::ReadStatus::Ok) {
        error = std::string(ContentData::fileName) + " cannot be read: " + read.error;
        return std::nullopt;
    }
    toml::table table;
    try {
        table = toml::parse(read.bytes, file.string());
    } catch (const toml::parse_error& e) {
        error = std::string(ContentData::fileName) + " is not valid TOML: " + std::string(e.description());
        return std::nullopt;
    }
    // Only the top level is checked: "texts = 5" is refused because it is no table, while the keys
    // inside an allowed table are not looked at.
    for (const auto& [key, value] : table) {
        if (!value.is_table() || !Allowed(key.str(), sections)) {
            error = std::string(ContentData::fileName) + " sets \"" + std::string(key.str()).substr(0, 64) +
                    "\", which is not a content section";
            return std::nullopt;
        }
    }
    return table;
}

// Tables found on both sides are merged key by key and anything else is replaced whole: {a = 1, b
// = 2} with {b = 3} from a later folder gives {a = 1, b = 3}.
void MergeInto(toml::table& into, const toml::table& from) {
    for (const auto& [key, value] : from) {
        toml::table* target = into[key].as_table();
        if (target && value.is_table())
            MergeInto(*target, *value.as_table());
        else
            into.insert_or_assign(key, value);
    }
}

} // namespace

bool ContentData::Check(const std::filesystem::path& folder, const std::string& sections,
                        std::string& error) {
    return Read(folder, sections, error).has_value();
}

std::string ContentData::Merge(const std::vector<std::filesystem::path>& folders,
                               const std::string& sections) {
    toml::table merged;
    for (const std::filesystem::path& folder : folders) {
        std::string error;
        std::optional<toml::table> table = Read(folder, sections, error);
        if (!table) {
            Log::Error("Content: " + folder.filename().string() + ": " + error + "; its data is not used");
            continue;
        }
        MergeInto(merged, *table);
    }
    if (merged.empty())
        return {};
    std::ostringstream text;
    text << merged;
    return text.str();
}

} // namespace pixora
