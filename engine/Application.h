#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

enum class RuntimePlatform { Desktop, Android, IOS };

std::string_view RuntimePlatformName(RuntimePlatform platform);
// "desktop", "android" or "ios" (any case); nothing for other texts.
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view text);

// The running app as the game sees it: version, platform, quitting, opening
// links, focus and pause notifications, and where it keeps its files. The
// window or the headless driver raises focus and pause; the engine subscribes
// and forwards them to behaviours.
class Application {
public:
    // Kept equal to the project version in CMakeLists.txt (a test checks it).
    static constexpr std::string_view version = "0.1.0";
    static constexpr size_t maxUrlBytes = 32 * 1024;

    using FocusListener = std::function<void(bool hasFocus)>;
    using PauseListener = std::function<void(bool paused)>;
    using ListenerId = uint64_t;

    explicit Application(std::filesystem::path dataDirectory = DefaultDataDirectory());
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    std::string_view Version() const { return version; }
    RuntimePlatform Platform() const { return platform; }
    void SetPlatform(RuntimePlatform value) { platform = value; }
    bool IsMobilePlatform() const { return platform != RuntimePlatform::Desktop; }

    // Asks the main loop to stop after the current frame.
    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    // Opens an http, https or mailto address in the system's handler. Anything
    // else (other schemes, control characters, over maxUrlBytes) is refused
    // with a log line. Returns whether the handler was started.
    bool OpenURL(std::string_view url);
    static bool IsOpenableUrl(std::string_view url);

    // Listeners may add or remove listeners while being notified; a listener
    // removed during a notification is not called afterwards.
    ListenerId AddFocusListener(FocusListener listener);
    ListenerId AddPauseListener(PauseListener listener);
    void RemoveListener(ListenerId id);
    void RaiseFocus(bool hasFocus);
    void RaisePause(bool paused);
    bool HasFocus() const { return focused; }
    bool IsPaused() const { return paused; }

    const std::filesystem::path& DataDirectory() const { return dataDirectory; }
    // Creates the data directory (mode 0700) if needed; false with a log line if it cannot.
    bool EnsureDataDirectory() const;
    // $XDG_DATA_HOME/pixora, else ~/.local/share/pixora.
    static std::filesystem::path DefaultDataDirectory();
    // $XDG_STATE_HOME/pixora, else ~/.local/state/pixora: where the log goes
    // (state that is neither settings nor the player's data).
    static std::filesystem::path DefaultStateDirectory();

protected:
    // Starts the system's handler for an address already checked by OpenURL.
    virtual bool Launch(const std::string& url);

private:
    struct Listener {
        ListenerId id;
        bool focus; // else pause
        std::function<void(bool)> call;
    };
    ListenerId Add(bool focus, std::function<void(bool)> call);
    void Raise(bool focus, bool value);

    std::filesystem::path dataDirectory;
    RuntimePlatform platform = RuntimePlatform::Desktop;
    bool quitRequested = false;
    bool focused = true;
    bool paused = false;
    ListenerId nextListenerId = 1;
    std::vector<Listener> listeners;
};

} // namespace pixora
