#pragma once

#include <filesystem>
#include <string>

namespace pixora {

// What the command line of pixora chose.
struct AppOptions {
    bool headless = false;
    bool demo = false;                     // open the widget demo instead of the game
    std::string script;                    // file of driver commands; "-" reads standard input
    std::string serverUrl;                 // overrides the configured game server
    std::filesystem::path dataDirectory;   // empty: the user's data directory
    std::filesystem::path configDirectory; // empty: ./config, else the one of the source tree
    std::string platform;                  // empty: the app.platform setting
    double timeScale = 1.0;
    double timeOrigin = 0.0; // Unix seconds
    std::filesystem::path screenshotDirectory;
};

} // namespace pixora
