#include "app/ClientApp.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/driver/ScriptDriver.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "engine/sdl/SdlContext.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/SoftwareFrame.h"
#include "scenes/DemoScene.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace pixora {

namespace {

std::optional<std::string> ReadScript(const std::string& source) {
    if (source == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int ClientApp::Run() {
    // The context outlives the engine: the engine's audio backend and the
    // window's textures are released before SDL goes down.
    SdlContext sdl(!options.headless);
    Engine engine;
    engine.GetClock().SetScale(TimeScale{options.timeScale, options.timeOrigin});
    Application application(options.dataDirectory.empty() ? Application::DefaultDataDirectory()
                                                          : options.dataDirectory);
    application.AddFocusListener([&engine](bool focus) { engine.ApplicationFocus(focus); });
    application.AddPauseListener([&engine](bool paused) { engine.ApplicationPause(paused); });
    if (!options.headless && !sdl.Ready()) {
        Log::Error("No display to open the window on; run with --headless --script FILE instead");
        return 1;
    }
    if (!options.headless) {
        engine.SetAudioBackend(std::make_unique<SdlAudioBackend>());
    }
    StartScenes(engine);
    return options.headless ? RunHeadless(engine, application) : RunWindow(engine, application);
}

void ClientApp::StartScenes(Engine& engine) {
    // The demo stands in for the game's scenes until they are registered here.
    const int first = DemoScene::Register(engine.Scenes());
    engine.Scenes().LoadSceneNow(first);
}

int ClientApp::RunHeadless(Engine& engine, Application& application) {
    const std::optional<std::string> script = ReadScript(options.script);
    if (!script) {
        Log::Error("Cannot read the script \"" + options.script + "\"");
        return ScriptDriver::exitBadScript;
    }
    DriverOptions driverOptions;
    driverOptions.screenshotDirectory = options.screenshotDirectory;
    ScriptDriver driver(engine, application, driverOptions);
    // One software frame for every screenshot, so its text and sprite textures are made once.
    auto frame = std::make_shared<std::unique_ptr<SoftwareFrame>>();
    driver.SetFrameCapture([frame, &engine](GameObject& root, const std::filesystem::path& file, std::string& error) {
        if (!*frame) {
            *frame = std::make_unique<SoftwareFrame>(1.0f);
        }
        if (!(*frame)->Valid()) {
            error = "no software renderer";
            return false;
        }
        (*frame)->Render(root, engine.GetClock().Time());
        return (*frame)->SavePng(file, error);
    });
    return driver.Run(*script, std::cout, std::cerr);
}

int ClientApp::RunWindow(Engine& engine, Application& application) {
    SdlWindow window(engine, application, options.screenshotDirectory);
    if (!window.Open()) {
        return 1;
    }
    window.Run();
    return 0;
}

} // namespace pixora
