#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace pixora {

// Whole-file reads and crash-safe whole-file writes (temporary file in the same
// folder, fsync, rename, fsync of the folder), so a reader sees either the old
// or the new content, never a torn file.
class AtomicFile {
public:
    enum class ReadStatus { Ok, Missing, Failed };
    struct ReadResult {
        ReadStatus status = ReadStatus::Failed;
        std::string bytes;
        std::string error; // why a read failed, for the log
    };

    // Reads at most maxBytes; a bigger file fails rather than filling memory.
    static ReadResult Read(const std::filesystem::path& file, size_t maxBytes);
    // Replaces file with bytes, created with mode. Missing folders are created
    // private (0700). On failure returns false with the reason in error and
    // leaves the old file in place.
    static bool Write(const std::filesystem::path& file, std::string_view bytes, mode_t mode,
                      std::string& error);
    // Creates a folder and its missing parents with mode 0700.
    static bool EnsureDirectory(const std::filesystem::path& dir, std::string& error);
};

} // namespace pixora
