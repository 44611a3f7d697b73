#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace pixora {

// Where the programs find the read-only files they ship with (settings
// defaults, endpoint list), wherever they run from. An installed program
// reads them beside its prefix (<prefix>/share/<package> and the system
// settings folder); a program in the build tree reads them from the source tree. The
// working directory never decides, so a program started from a menu, a
// service manager or another folder reads the same files.
class InstallPaths {
public:
    // The folder of the running executable (from /proc/self/exe), empty when
    // it cannot be read.
    static std::filesystem::path ExecutableDirectory();

    // <prefix>/share/<package> when the executable sits in <prefix>/bin (or
    // <prefix>/games) and
    // that folder exists, else nothing.
    static std::optional<std::filesystem::path> InstalledDataDirectory(std::string_view package);

    // The system settings folder of an installed program: /etc/pixora for the
    // /usr prefix, <prefix>/etc/pixora for any other; nothing in the build tree.
    static std::optional<std::filesystem::path> InstalledSettingsDirectory(std::string_view package);

    // The folder holding the shipped settings defaults (client.toml,
    // server.toml, endpoints.toml): the installed data folder's config/ when
    // the program is installed, else the source tree's config/.
    static std::filesystem::path DefaultsDirectory(std::string_view package);

    // The first of `folders` holding `file`, or nothing.
    static std::optional<std::filesystem::path> FindIn(std::initializer_list<std::filesystem::path> folders,
                                                       std::string_view file);
};

} // namespace pixora
