#include "ui/ReportArchive.h"

#include "engine/prefs/AtomicFile.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <tuple>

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

std::vector<std::filesystem::path> ReportArchive::Kept(const std::filesystem::path& folder) {
    struct Found {
        std::string stamp; // "report-YYYYMMDD-HHMMSS"
        std::filesystem::file_time_type written;
        std::filesystem::path path;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileError;
        if (!name.starts_with("report-") || !name.ends_with(".txt") || !it->is_regular_file(fileError))
            continue;
        found.push_back({name.substr(0, name.rfind('-')), it->last_write_time(fileError), it->path()});
    }
    // The name holds the second it was kept; reports of one second go by
    // the time they were written.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.stamp, a.written, a.path) < std::tie(b.stamp, b.written, b.path);
    });
    std::vector<std::filesystem::path> files;
    for (Found& f : found)
        files.push_back(std::move(f.path));
    return files;
}

std::optional<std::string> ReportArchive::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    if (text.ends_with('\n'))
        text.pop_back();
    return text;
}

size_t ReportArchive::Prune(const std::filesystem::path& folder, size_t maxFiles, uint64_t maxBytes) {
    std::vector<std::filesystem::path> files = Kept(folder);
    std::vector<uint64_t> sizes;
    uint64_t total = 0;
    for (const auto& file : files) {
        std::error_code ec;
        const uint64_t size = std::filesystem::file_size(file, ec);
        sizes.push_back(ec ? 0 : size);
        total += sizes.back();
    }
    size_t removed = 0;
    // The newest report stays whatever its size.
    while (removed + 1 < files.size() &&
           ((maxFiles > 0 && files.size() - removed > maxFiles) || (maxBytes > 0 && total > maxBytes))) {
        Drop(files[removed]);
        total -= sizes[removed];
        ++removed;
    }
    return removed;
}

} // namespace pixora
