#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// Unpacks a content archive (tar, optionally gzip-compressed) into a folder
// and never writes outside it. Refused, before anything of the entry is
// written: absolute paths, ".." anywhere in a path or link target, links to
// absolute targets, hard links to anything but a file unpacked before,
// entries other than files, folders and links, an entry given twice, and
// archives past the limits. Files are written as plain data (mode 0644):
// content is never run.
class ArchiveUnpacker {
public:
    struct Limits {
        uint64_t maxBytes = 256ull * 1024 * 1024; // all files together, unpacked
        size_t maxEntries = 20000;
    };

    // true when every entry was unpacked into dest; otherwise error says
    // which entry was refused and why, and dest holds an unknown part of the
    // archive (the caller discards it).
    static bool Unpack(std::string_view archive, const std::filesystem::path& dest, std::string& error,
                       Limits limits);
    static bool Unpack(std::string_view archive, const std::filesystem::path& dest, std::string& error) {
        return Unpack(archive, dest, error, Limits{});
    }
    // A relative path inside the folder: not empty, not absolute, no "..".
    // "./" parts are dropped; nothing when the path is refused.
    static std::optional<std::filesystem::path> InsidePath(std::string_view path);
};

} // namespace pixora
