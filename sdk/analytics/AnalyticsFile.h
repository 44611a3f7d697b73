#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pixora {

// The on-disk record of analytics events: one JSON line per event appended to
// DIR/events.jsonl. The file is bounded: a line that would take it past
// maxBytes first moves it to events.1.jsonl (replacing the older one), so at
// most about twice maxBytes stay on disk. A directory or file that cannot be
// written is logged once; the events are then kept only in memory.
class AnalyticsFile {
public:
    static constexpr std::string_view fileName = "events.jsonl";
    static constexpr std::string_view rotatedName = "events.1.jsonl";

    // An empty directory keeps nothing on disk.
    AnalyticsFile(std::filesystem::path directory, uint64_t maxBytes);

    // Appends one line (a newline is added).
    void Append(std::string_view line);

    std::filesystem::path Path() const { return directory / fileName; }
    std::filesystem::path RotatedPath() const { return directory / rotatedName; }

private:
    bool Open();
    void Rotate();
    void Failed(const std::string& what);

    std::filesystem::path directory;
    uint64_t maxBytes;
    uint64_t size = 0;
    bool opened = false;
    bool broken = false;
};

} // namespace pixora
