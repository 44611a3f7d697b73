#pragma once

#include "engine/Log.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace pixora {

// The whole log in a file, each line with its UTC time and level. The file
// stays under maxBytes: when a line would pass the cap, the file becomes
// "<name>.1" (an older "<name>.1" becomes "<name>.2", and so on up to keep
// files; the oldest is dropped) and a new file begins. A file that cannot be
// opened is said once on standard error and the sink then writes nothing.
class FileLogSink : public LogSink {
public:
    FileLogSink(std::filesystem::path path, size_t maxBytes = 4 * 1024 * 1024, int keep = 3);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;

    void Write(LogLevel level, std::string_view line) override;
    const std::filesystem::path& Path() const { return path; }
    bool Open() const { return file != nullptr; }

private:
    void Rotate();
    void OpenFile();

    std::filesystem::path path;
    size_t maxBytes;
    int keep;
    std::FILE* file = nullptr;
    size_t size = 0;
    std::mutex mutex;
};

} // namespace pixora
