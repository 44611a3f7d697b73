#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // The kept reports, oldest first (their names begin with the time kept).
    static std::vector<std::filesystem::path> Kept(const std::filesystem::path& folder);
    // A kept report's text, or nothing when it cannot be read.
    static std::optional<std::string> Read(const std::filesystem::path& file);
    // Removes the oldest kept reports until at most maxFiles are left and
    // they hold at most maxBytes together (0 = no such limit); the newest
    // always stays. Returns how many were removed.
    static size_t Prune(const std::filesystem::path& folder, size_t maxFiles, uint64_t maxBytes);
};

} // namespace pixora
