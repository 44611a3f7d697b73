/*
 * Appends lines to a size-bounded file, opened lazily: the first Append makes the directory and
 * picks up the size of a file left by an earlier run. From then on the size is counted in memory.
 */
#include "sdk/analytics/AnalyticsFile.h"

#include "engine/Log.h"

#include <fstream>
#include <system_error>

namespace pixora {

AnalyticsFile::AnalyticsFile(std::filesystem::path directory, uint64_t maxBytes)
    : directory(std::move(directory)), maxBytes(maxBytes) {}

void AnalyticsFile::Failed(const std::string& what) {
    if (!broken)
        Log::Warning("Analytics: " + what + "; events are kept in memory only");
    broken = true;
}

bool AnalyticsFile::Open() {
    if (opened)
        return true;
    if (directory.empty() || broken)
        return false;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        Failed("cannot make " + directory.string() + " (" + ec.message() + ")");
        return false;
    }
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    // A missing file sets ec and counts as empty. The call also overwrites the result of the
    // permission change, so a failure there does not stop recording.
    uint64_t existing = std::filesystem::file_size(Path(), ec);
    size = ec ? 0 : existing;
    opened = true;
    return true;
}

void AnalyticsFile::Rotate() {
    std::error_code ec;
    std::filesystem::rename(Path(), RotatedPath(), ec);
    // If the file cannot be moved aside it is deleted, so that it does not keep growing.
    if (ec)
        std::filesystem::remove(Path(), ec);
    size = 0;
}

void AnalyticsFile::Append(std::string_view line) {
    if (!Open())
        return;
    uint64_t bytes = line.size() + 1;
    // With maxBytes 4096 and 4000 bytes present, a 96-byte line needs 97 and rotates. An empty
    // file never rotates, so an oversized line is written whole.
    if (size > 0 && size + bytes > maxBytes)
        Rotate();
    std::ofstream out(Path(), std::ios::binary | std::ios::app);
    out << line << '\n';
    out.flush();
    if (!out) {
        Failed("cannot write " + Path().string());
        return;
    }
    size += bytes;
}

} // namespace pixora
