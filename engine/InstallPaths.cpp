/*
 * Derives the program's folders from where its executable lies, and searches given folders for a
 * file. The executable's folder yields a prefix, which counts as installed only if its
 * share/<package> exists; the settings and defaults lookups both rest on that test. Nothing is
 * cached, so each call asks the file system again.
 */
#include "engine/InstallPaths.h"

#include <system_error>

#ifndef PIXORA_SOURCE_DIR
#error "PIXORA_SOURCE_DIR names the source tree for programs run from the build tree"
#endif

namespace pixora {

namespace {

// <prefix> when the executable lies in <prefix>/bin (or <prefix>/games, where
// Debian puts games).
std::optional<std::filesystem::path> InstallPrefix() {
    const std::filesystem::path dir = InstallPaths::ExecutableDirectory();
    if (dir.empty() || (dir.filename() != "bin" && dir.filename() != "games")) {
        return std::nullopt;
    }
    // /usr/bin gives /usr.
    return dir.parent_path();
}

bool IsDirectory(const std::filesystem::path& path) {
    // With an error code, a missing or unreadable path gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

std::filesystem::path InstallPaths::ExecutableDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::optional<std::filesystem::path> InstallPaths::InstalledDataDirectory(std::string_view package) {
    const std::optional<std::filesystem::path> prefix = InstallPrefix();
    if (!prefix) {
        return std::nullopt;
    }
    std::filesystem::path data = *prefix / "share" / package;
    return IsDirectory(data) ? std::optional(data) : std::nullopt;
}

std::optional<std::filesystem::path> InstallPaths::InstalledSettingsDirectory(std::string_view package) {
    // A build folder that happens to be named bin passes the prefix test, so the data folder must
    // exist too.
    if (!InstalledDataDirectory(package)) {
        return std::nullopt;
    }
    // A data folder was found, so there is a prefix to dereference.
    const std::filesystem::path prefix = *InstallPrefix();
    // The usual layout: programs under /usr read /etc, any other prefix its own etc/.
    const std::filesystem::path etc = prefix == "/usr" ? std::filesystem::path("/etc") : prefix / "etc";
    // Existence is not checked here, and the folder name does not depend on package.
    return etc / "pixora";
}

std::filesystem::path InstallPaths::DefaultsDirectory(std::string_view package) {
    if (const std::optional<std::filesystem::path> data = InstalledDataDirectory(package)) {
        return *data / "config";
    }
    return std::filesystem::path(PIXORA_SOURCE_DIR) / "config";
}

std::optional<std::filesystem::path>
InstallPaths::FindIn(std::initializer_list<std::filesystem::path> folders, std::string_view file) {
    for (const std::filesystem::path& folder : folders) {
        // An empty folder would leave a relative path, which the working directory would decide.
        if (folder.empty()) {
            continue;
        }
        std::error_code ec;
        std::filesystem::path candidate = folder / file;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace pixora
