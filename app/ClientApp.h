#pragma once

#include "app/AppOptions.h"

namespace pixora {

class Application;
class Engine;

// Runs the client with the front end the options chose: the window, or the
// headless driver playing a script. Returns the process exit code.
class ClientApp {
public:
    explicit ClientApp(AppOptions options) : options(std::move(options)) {}

    int Run();

private:
    // Registers the scenes of the build and loads the first.
    void StartScenes(Engine& engine);
    int RunHeadless(Engine& engine, Application& application);
    int RunWindow(Engine& engine, Application& application);

    AppOptions options;
};

} // namespace pixora
