#pragma once

#include "app/AppOptions.h"

#include <optional>
#include <string>
#include <string_view>

namespace pixora {

class Application;
class Config;
class Engine;
class GameServices;

// Runs the client with the front end the options chose: the window, or the
// headless driver playing a script, on the game's scenes (or the widget
// demo). Returns the process exit code.
class ClientApp {
public:
    explicit ClientApp(AppOptions options) : options(std::move(options)) {}

    int Run();

    // A game server address as the endpoints join paths to it (ending in
    // "/"), or nothing when it is not an http or https address.
    static std::optional<std::string> ServerBaseAddress(std::string_view url);
    // The game server the player chose in their own settings file or the
    // environment (not the repository's default); empty when none.
    static std::string UserServerAddress();

private:
    // The default files, the user's file and the environment, with --server
    // on top; false when the command line's address is unusable.
    bool LoadConfig(Config& config) const;
    // Sinks for the terminal and for the log file under the data directory.
    void StartLog(const Config& config, const Application& application) const;
    // services is null for the demo. Headless, the driver's waits follow the
    // game's HTTP transfers; in the window, the device's screen follows it.
    int RunHeadless(Engine& engine, Application& application, GameServices* services);
    int RunWindow(Engine& engine, Application& application, GameServices* services);

    AppOptions options;
};

} // namespace pixora
