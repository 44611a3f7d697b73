#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// Problem reports kept on the device, one private file each under a folder
// (DATA-DIR/reports), so a report that no channel took is not lost.
class ReportArchive {
public:
    // Writes the text to a new file "report-YYYYMMDD-HHMMSS-XXXXXX.txt" (mode
    // 0600, folder 0700); returns its path, or nothing with the reason in error.
    static std::optional<std::filesystem::path>
    Keep(const std::filesystem::path& folder, std::string_view text, double utcSeconds, std::string& error);
    // Removes a kept report once every channel took it.
    static void Drop(const std::filesystem::path& file);
};

} // namespace pixora
