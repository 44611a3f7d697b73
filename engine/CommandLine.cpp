/*
 * Gives programs a shared front end over CLI11: Prepare sets the name, version flag and footer,
 * Parse turns the library's exceptions into an exit status, and UsageError prints failures in one
 * form for Parse and for callers that check options afterwards. Prepare has to run before Parse,
 * since --version and the name shown in messages come from it.
 */
#include "engine/CommandLine.h"

#include "pixora_version.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace pixora {

std::string CommandLine::Version() {
    return PIXORA_VERSION;
}

std::string CommandLine::ProgramName(const char* argv0, std::string_view fallback) {
    // A null argv0, or a path ending in a slash, leaves the name empty and so selects the
    // fallback.
    std::string name = argv0 ? std::filesystem::path(argv0).filename().string() : std::string();
    return name.empty() ? std::string(fallback) : name;
}

void CommandLine::Prepare(CLI::App& app, const char* argv0, std::string_view fallbackName) {
    app.name(ProgramName(argv0, fallbackName));
    app.set_version_flag("--version", ProgramName(argv0, fallbackName) + " " + Version(),
                         "Print the version and exit");
    app.footer("Exit status: 0 done, 1 failed, 2 usage error; ended by signal N (SIGTERM, SIGINT): 128+N.");
}

std::optional<int> CommandLine::Parse(CLI::App& app, int argc, char** argv) {
    try {
        // Help and version requests arrive as exceptions derived from ParseError, so their
        // handlers must stand before the general one, or --help would end with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        return UsageError(app, error.what());
    }
    return std::nullopt;
}

int CommandLine::UsageError(const CLI::App& app, std::string_view message) {
    std::cerr << app.get_name() << ": " << message << '\n'
              << CLI::Formatter().make_usage(&app, app.get_name()) << "Try " << app.get_name()
              << " --help for more.\n";
    return usageError;
}

} // namespace pixora
