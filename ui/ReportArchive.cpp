/*
 * Keeps each report as a text file of its own, named by UTC time and a random tag, and removes it
 * on request. Keep returns the path, or nothing with the reason in error.
 */
#include "ui/ReportArchive.h"

#include "engine/prefs/AtomicFile.h"

#include <array>
#include <ctime>
#include <random>
#include <system_error>

namespace pixora {

std::optional<std::filesystem::path> ReportArchive::Keep(const std::filesystem::path& folder,
                                                         std::string_view text, double utcSeconds,
                                                         std::string& error) {
    if (!AtomicFile::EnsureDirectory(folder, error))
        return std::nullopt;
    const auto seconds = static_cast<std::time_t>(utcSeconds);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 32> stamp{};
    // A time of 0 gives "19700101-000000".
    std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &utc);
    std::random_device random;
    std::error_code ignored;
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::array<char, 8> tag{};
        // The mask leaves 24 bits, so the tag is exactly six hex digits and fits the array with
        // its terminator.
        std::snprintf(tag.data(), tag.size(), "%06x", static_cast<unsigned>(random() & 0xFFFFFF));
        const std::filesystem::path file =
            folder / ("report-" + std::string(stamp.data()) + "-" + tag.data() + ".txt");
        if (std::filesystem::exists(file, ignored))
            continue;
        std::string content(text);
        content += '\n';
        // A failed write ends the search at once; just a taken name gets another try, eight in
        // all.
        if (!AtomicFile::Write(file, content, 0600, error))
            return std::nullopt;
        return file;
    }
    error = "no free file name";
    return std::nullopt;
}

void ReportArchive::Drop(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

} // namespace pixora
