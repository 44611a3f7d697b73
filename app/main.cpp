/*
 * Turns the command line into an AppOptions value and hands it to ClientApp, whose Run result
 * becomes the exit code. Each option is bound to its variable first, so the values can be read
 * only after the parse; combinations that cannot work together are then refused before a client is
 * built.
 */
#include "app/AppOptions.h"
#include "app/ClientApp.h"

#include "engine/CommandLine.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    pixora::AppOptions options;
    CLI::App cli{"Pixora: the game client. Opens a window, or plays a script headless."};
    pixora::CommandLine::Prepare(cli, argc > 0 ? argv[0] : nullptr, "pixora");
    cli.add_flag("--headless", options.headless, "Run without a window (with --script)");
    cli.add_option("--script", options.script, "Driver commands, one per line ('-': standard input)");
    cli.add_flag("--demo", options.demo, "Open the widget demo instead of the game");
    cli.add_option("--server", options.serverUrl, "Game server address, overriding the configuration");
    cli.add_option("--config-dir", options.configDirectory, "Folder of client.toml and endpoints.toml");
    cli.add_option("--platform", options.platform,
                   "desktop, android or ios (default: the app.platform setting)");
    cli.add_option("--data-dir", options.dataDirectory, "Where the client keeps its files");
    // The returned handle lets the check below tell a scale given on the command line from the
    // field's default; zero and negative scales fail in the parse.
    CLI::Option* scale = cli.add_option("--time-scale", options.timeScale, "Game seconds per real second")
                             ->check(CLI::PositiveNumber);
    // Without a shared origin a scaled clock would count from 1970 and disagree with the server's.
    cli.add_option("--time-origin", options.timeOrigin, "Unix seconds where scaled time meets real time");
    cli.add_option(
        "--screenshot-dir", options.screenshotDirectory,
        "Where screenshots go (window: F12, default DATA-DIR/screenshots; headless: the working directory)");
    bool printUserServer = false;
    cli.add_flag("--print-user-server", printUserServer,
                 "Print the game server set in the user's settings or environment (empty: none) and exit");
    // A value here means the run ends now with that exit code; an empty result lets startup go on.
    if (const std::optional<int> done = pixora::CommandLine::Parse(cli, argc, argv)) {
        return *done;
    }
    // Comes before the combination checks, so --print-user-server --headless prints and returns 0
    // even without a script.
    if (printUserServer) {
        std::cout << pixora::ClientApp::UserServerAddress() << '\n';
        return 0;
    }
    // --time-scale 60 alone is refused, while --time-scale 1 alone passes.
    if (scale->count() > 0 && options.timeScale != 1.0 && cli.count("--time-origin") == 0) {
        return pixora::CommandLine::UsageError(
            cli, "--time-scale needs --time-origin T (the same pair the server was started with)");
    }
    // With the next check, this makes --headless and --script valid only as a pair; "-" counts as
    // a script, being non-empty.
    if (options.headless && options.script.empty()) {
        return pixora::CommandLine::UsageError(cli, "--headless needs --script FILE");
    }
    if (!options.headless && !options.script.empty()) {
        return pixora::CommandLine::UsageError(cli, "--script runs only with --headless");
    }
    return pixora::ClientApp(options).Run();
}
