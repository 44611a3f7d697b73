/*
 * Appends timestamped log lines to a size-capped file and shifts full files into numbered backups.
 * Write builds the line's head and trims the text without the lock, then takes the mutex to rotate
 * if needed, write and flush. The running size, seeded by OpenFile and raised by Write, decides
 * when Rotate is due.
 */
#include "engine/FileLogSink.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>

namespace pixora {
namespace {

std::filesystem::path Numbered(const std::filesystem::path& path, int n) {
    return path.string() + "." + std::to_string(n);
}

// "2026-12-24T22:30:01.123Z"
std::string UtcStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills a local struct, which matters because Write calls this before taking the
    // lock.
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Notice:
        return "note";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "";
}

} // namespace

// At least one backup is kept, so Rotate has a ".1" to move the current file to.
FileLogSink::FileLogSink(std::filesystem::path path, size_t maxBytes, int keep)
    : path(std::move(path)), maxBytes(maxBytes), keep(keep < 1 ? 1 : keep) {
    std::error_code ec;
    std::filesystem::create_directories(this->path.parent_path(), ec);
    OpenFile();
    // Not through the log: this sink may be the only one and is not working.
    if (!file)
        std::fprintf(stderr, "pixora: cannot open the log file %s: %s\n", this->path.c_str(),
                     std::strerror(errno));
}

FileLogSink::~FileLogSink() {
    if (file)
        std::fclose(file);
}

void FileLogSink::OpenFile() {
    file = std::fopen(path.c_str(), "a");
    size = 0;
    if (!file)
        return;
    std::error_code ec;
    // Appending continues an earlier run's file, so its bytes must count toward the cap.
    const auto existing = std::filesystem::file_size(path, ec);
    size = ec ? 0 : static_cast<size_t>(existing);
}

void FileLogSink::Rotate() {
    std::fclose(file);
    file = nullptr;
    std::error_code ec;
    std::filesystem::remove(Numbered(path, keep), ec);
    // Highest number first, so no backup overwrites one not yet moved. With keep 3, ".3" is
    // removed, ".2" becomes ".3" and ".1" becomes ".2". Errors from missing backups are ignored.
    for (int n = keep - 1; n >= 1; --n)
        std::filesystem::rename(Numbered(path, n), Numbered(path, n + 1), ec);
    std::filesystem::rename(path, Numbered(path, 1), ec);
    OpenFile();
}

void FileLogSink::Write(LogLevel level, std::string_view line) {
    const std::string head = UtcStamp() + " " + LevelName(level) + ": ";
    // A single line longer than the whole cap is cut, so the cap holds.
    const size_t room = maxBytes > head.size() + 1 ? maxBytes - head.size() - 1 : 0;
    // With a cap of 100 and a 31-byte head, room is 68; head, text and newline then make exactly
    // 100.
    if (line.size() > room)
        line = line.substr(0, room);
    const size_t bytes = head.size() + line.size() + 1;
    std::lock_guard lock(mutex);
    if (!file)
        return;
    // An empty file is not rotated, as that would only push out a backup.
    if (size > 0 && size + bytes > maxBytes) {
        Rotate();
        if (!file)
            return;
    }
    std::fwrite(head.data(), 1, head.size(), file);
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
    size += bytes;
}

} // namespace pixora
