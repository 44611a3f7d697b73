#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace pixora {

// How every program of the project answers its command line: named after
// argv[0]; --help and --version print to standard output and exit 0; a usage
// error prints one line ("NAME: what is wrong"), then the usage, to standard
// error and exits 2. The help ends with the exit statuses.
class CommandLine {
public:
    static constexpr int usageError = 2;

    // The version of this build (from git describe).
    static std::string Version();
    // The last part of argv[0], or `fallback` when argv[0] is empty.
    static std::string ProgramName(const char* argv0, std::string_view fallback);
    // Names the app, adds --version and the exit-status footer.
    static void Prepare(CLI::App& app, const char* argv0, std::string_view fallbackName);
    // Parses; nothing when the program goes on, else the status to exit with.
    static std::optional<int> Parse(CLI::App& app, int argc, char** argv);
    // Prints a usage error found after parsing (options that do not go
    // together) in the same form; returns usageError.
    static int UsageError(const CLI::App& app, std::string_view message);
};

} // namespace pixora
