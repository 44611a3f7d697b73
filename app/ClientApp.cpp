#include "app/ClientApp.h"

#include "app/GameDriverVerbs.h"

#include "engine/Application.h"
#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/FileLogSink.h"
#include "engine/GameObject.h"
#include "engine/InstallPaths.h"
#include "engine/Log.h"
#include "engine/driver/ScriptDriver.h"
#include "engine/http/HttpTransport.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "engine/sdl/SdlContext.h"
#include "engine/sdl/SdlHapticsBackend.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/SoftwareFrame.h"
#include "scenes/DemoScene.h"
#include "scenes/GameServices.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SharedUi.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace pixora {

namespace {

// Nothing is returned when the file cannot be opened; an empty file still counts as read and gives
// an empty script. With "-" standard input is read to its end before the first command runs.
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

// The settings folder: the one asked for, else the shipped defaults of this
// installation (or of the source tree for a program in the build tree).
std::filesystem::path ConfigDirectory(const std::filesystem::path& asked) {
    return asked.empty() ? InstallPaths::DefaultsDirectory("pixora") : asked;
}

// The log's folder: DATA-DIR/logs for a data folder given on the command line
// (a sandbox keeps everything together), else the user's state folder. The
// logs an older version kept in the data folder's logs/ are moved there once;
// the returned note says so (empty when nothing moved).
std::filesystem::path LogDirectory(const AppOptions& options, const Application& application,
                                   std::string& note) {
    const std::filesystem::path old = application.DataDirectory() / "logs";
    if (!options.dataDirectory.empty()) {
        return old;
    }
    const std::filesystem::path state = Application::DefaultStateDirectory();
    std::error_code ec;
    if (!std::filesystem::is_directory(old, ec) || std::filesystem::exists(state / "pixora.log", ec)) {
        return state;
    }
    std::string error;
    if (!AtomicFile::EnsureDirectory(state, error)) {
        note = "Log: cannot make " + state.string() + " (" + error + "); the log stays in " + old.string();
        return old;
    }
    for (const auto& entry : std::filesystem::directory_iterator(old, ec)) {
        const std::filesystem::path target = state / entry.path().filename();
        std::error_code moved;
        std::filesystem::rename(entry.path(), target, moved);
        if (moved) { // another file system: copy, then remove
            std::filesystem::copy(entry.path(), target, std::filesystem::copy_options::overwrite_existing,
                                  moved);
            if (!moved) {
                std::filesystem::remove(entry.path(), moved);
            }
        }
    }
    std::filesystem::remove(old, ec);
    note = "Log: moved the logs of " + old.string() + " to " + state.string();
    return state;
}

} // namespace

std::optional<std::string> ClientApp::ServerBaseAddress(std::string_view url) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        return std::nullopt;
    }
    const size_t host = url.find("://") + 3;
    if (host >= url.size() || url[host] == '/' || url.find_first_of(" \t\r\n\"") != std::string_view::npos) {
        return std::nullopt;
    }
    // Addresses are the base joined to a path with nothing in between.
    std::string base(url);
    if (!base.ends_with('/')) {
        base += '/';
    }
    return base;
}

// No defaults file is added here, so Has is true just when the user's file or the environment
// names a server.
std::string ClientApp::UserServerAddress() {
    Config user;
    user.AddUserFile(Config::DefaultUserFile());
    user.SetEnvironment(Config::ProcessEnvironment());
    return user.Has("endpoints.server_url") ? user.GetString("endpoints.server_url") : std::string();
}

bool ClientApp::LoadConfig(Config& config) const {
    const std::filesystem::path dir = ConfigDirectory(options.configDirectory);
    config.AddDefaultsFile(dir / "client.toml");
    config.AddDefaultsFile(dir / "endpoints.toml");
    config.AddUserFile(Config::DefaultUserFile());
    Config::Environment environment = Config::ProcessEnvironment();
    // The address is written into this copy of the environment under the key's variable name, so
    // it wins over the files without the process environment being changed.
    if (!options.serverUrl.empty()) {
        const std::optional<std::string> base = ServerBaseAddress(options.serverUrl);
        if (!base) {
            Log::Error("--server needs an http:// or https:// address, not \"" + options.serverUrl + "\"");
            return false;
        }
        // The command line beats the environment, which beats every file.
        environment[Config::EnvironmentName("endpoints.server_url")] = *base;
    }
    config.SetEnvironment(std::move(environment));
    return true;
}

void ClientApp::StartLog(const Config& config, const Application& application) const {
    // The terminal shows warnings, errors and the key lines; every line goes
    // to the file (log.terminal = "all" shows every line on the terminal too).
    const bool everything = config.GetString("log.terminal", "key") == "all";
    Log::ClearSinks();
    Log::AddSink(std::make_shared<StderrLogSink>(everything ? LogLevel::Info : LogLevel::Notice));
    application.EnsureDataDirectory();
    const auto maxBytes =
        static_cast<size_t>(std::max<int64_t>(4096, config.GetInt("log.file_max_bytes", 4 << 20)));
    const int keep = static_cast<int>(std::clamp<int64_t>(config.GetInt("log.file_keep", 3), 1, 20));
    std::string moved;
    const std::filesystem::path folder = LogDirectory(options, application, moved);
    auto file = std::make_shared<FileLogSink>(folder / "pixora.log", maxBytes, keep);
    if (file->Open()) {
        Log::AddSink(file);
    }
    Log::Notice("Pixora " + std::string(application.Version()) + (options.headless ? " (headless)" : "") +
                "; the whole log is in " + (file->Open() ? file->Path().string() : std::string("no file")));
    if (!moved.empty()) {
        Log::Notice(moved);
    }
    config.WarnUnknownUserKeys(SharedUi::secretSettings);
}

int ClientApp::Run() {
    // The context outlives the engine: the engine's audio backend and the
    // window's textures are released before SDL goes down.
    SdlContext sdl(!options.headless);
    Engine engine;
    engine.GetClock().SetScale(TimeScale{options.timeScale, options.timeOrigin});
    Application application(options.dataDirectory.empty() ? Application::DefaultDataDirectory()
                                                          : options.dataDirectory);
    Config config;
    if (!LoadConfig(config)) {
        return 2;
    }
    StartLog(config, application);
    const std::string platformName =
        options.platform.empty() ? config.GetString("app.platform", "desktop") : options.platform;
    if (const std::optional<RuntimePlatform> platform = ParseRuntimePlatform(platformName)) {
        application.SetPlatform(*platform);
    } else {
        Log::Warning("Unknown platform \"" + platformName + "\"; running as desktop");
    }
    application.AddFocusListener([&engine](bool focus) { engine.ApplicationFocus(focus); });
    application.AddPauseListener([&engine](bool paused) { engine.ApplicationPause(paused); });
    if (!options.headless && (!sdl.Ready() || !sdl.HasDisplay())) {
        Log::Error("No display to open the window on; run with --headless --script FILE instead");
        return 1;
    }
    if (!options.headless) {
        engine.SetAudioBackend(std::make_unique<SdlAudioBackend>());
        engine.SetHapticsBackend(std::make_unique<SdlHapticsBackend>());
    }
    std::unique_ptr<GameServices> services;
    if (options.demo) {
        engine.Scenes().LoadSceneNow(DemoScene::Register(engine.Scenes()));
    } else {
        services = std::make_unique<GameServices>(engine, application, config);
        // Until a window says otherwise: a portrait phone's screen, twice the canvas.
        services->GetDevice().SetScreenSize(
            {2 * static_cast<int>(Engine::canvasWidth), 2 * static_cast<int>(Engine::canvasHeight)});
        engine.Scenes().LoadSceneNow(SceneCatalog::Register(engine.Scenes(), services->Services()));
    }
    const int exitCode = options.headless ? RunHeadless(engine, application, services.get())
                                          : RunWindow(engine, application, services.get());
    Log::Notice("Frame times: " + engine.Frames().Report());
    // The scenes' behaviours hold the services: they go first.
    engine.Scenes().UnloadAll();
    engine.FreeDestroyed();
    return exitCode;
}

int ClientApp::RunHeadless(Engine& engine, Application& application, GameServices* services) {
    const std::optional<std::string> script = ReadScript(options.script);
    if (!script) {
        Log::Error("Cannot read the script \"" + options.script + "\"");
        return ScriptDriver::exitBadScript;
    }
    DriverOptions driverOptions;
    driverOptions.screenshotDirectory = options.screenshotDirectory;
    if (services) {
        HttpTransport& transport = services->Transport();
        driverOptions.awaitOutsideWork = [&transport](double realSeconds) {
            // An open live-map stream is no answer under way: waiting on it
            // would pace simulated time at the real clock for the whole run.
            if (transport.InFlight() <= transport.Streams()) {
                return false;
            }
            transport.WaitForActivity(static_cast<int>(realSeconds * 1000));
            return true;
        };
    }
    // SIGTERM and SIGINT end the script between two frames; the scenes are
    // then unloaded as after a quit, and the exit status is 128 + the signal.
    static std::atomic<int> stopSignal{0};
    struct sigaction stop {};
    stop.sa_handler = [](int signal) { stopSignal.store(signal); };
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    driverOptions.stopSignal = [] { return stopSignal.load(); };
    ScriptDriver driver(engine, application, driverOptions);
    GameDriverVerbs::Register(driver, services ? &services->Ads() : nullptr);
    // One software frame for every screenshot, so its text and sprite textures are made once.
    auto frame = std::make_shared<std::unique_ptr<SoftwareFrame>>();
    driver.SetFrameCapture(
        [frame, &engine](GameObject& root, const std::filesystem::path& file, std::string& error) {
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
    driver.SetTextMetrics([frame]() -> TextMetrics* {
        if (!*frame)
            *frame = std::make_unique<SoftwareFrame>(1.0f);
        return (*frame)->Valid() ? &(*frame)->Metrics() : nullptr;
    });
    return driver.Run(*script, std::cout, std::cerr);
}

int ClientApp::RunWindow(Engine& engine, Application& application, GameServices* services) {
    // F12 screenshots go with the player's other files unless a directory was given.
    SdlWindow window(engine, application,
                     options.screenshotDirectory.empty() ? application.DataDirectory() / "screenshots"
                                                         : options.screenshotDirectory);
    if (!window.Open()) {
        return 1;
    }
    // The icon the desktop entry names: installed beside the data folder, or in the source tree.
    const std::filesystem::path defaults = InstallPaths::DefaultsDirectory("pixora");
    if (const auto icon =
            InstallPaths::FindIn({defaults.parent_path().parent_path() / "icons/hicolor/scalable/apps",
                                  defaults.parent_path() / "packaging/client"},
                                 "pixora.svg")) {
        window.SetIcon(*icon);
    }
    if (services) {
        Device& device = services->GetDevice();
        window.SetResizeListener([&device](int width, int height) { device.SetScreenSize({width, height}); });
    }
    window.Run();
    return 0;
}

} // namespace pixora
