#include "engine/Application.h"

#include "engine/AsciiCase.h"
#include "engine/Log.h"
#include "engine/prefs/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pixora {
namespace {

// The first executable named name on PATH, looked up before forking so the
// child needs nothing but async-signal-safe calls.
std::string FindOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        if (!dir.empty()) {
            std::string candidate = dir + "/" + std::string(name);
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

} // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::Android:
        return "android";
    case RuntimePlatform::IOS:
        return "ios";
    case RuntimePlatform::Desktop:
        break;
    }
    return "desktop";
}

std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view text) {
    for (auto platform : {RuntimePlatform::Desktop, RuntimePlatform::Android, RuntimePlatform::IOS}) {
        std::string_view name = RuntimePlatformName(platform);
        if (EqualsNoCase(text, name))
            return platform;
    }
    return std::nullopt;
}

Application::Application(std::filesystem::path dataDirectory) : dataDirectory(std::move(dataDirectory)) {}

bool Application::IsOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > maxUrlBytes)
        return false;
    // Control characters and spaces never belong in an address; refusing them
    // keeps a crafted text from reaching the handler's own argument parsing.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return false;
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"))
        return url.size() > url.find("://") + 3;
    return StartsWithNoCase(url, "mailto:") && url.size() > 7;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Application: refused to open an address that is not http, https or mailto");
        return false;
    }
    return Launch(std::string(url));
}

bool Application::Launch(const std::string& url) {
    std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) {
        Log::Warning("Application: cannot open " + url + ": xdg-open is not installed");
        return false;
    }
    int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const char* argv[] = {opener.c_str(), url.c_str(), nullptr};
    // Double fork: the handler is adopted by init, so no zombie is left and the
    // frame never waits on the browser. Only async-signal-safe calls run in
    // the children (the app has other threads).
    pid_t child = ::fork();
    if (child < 0) {
        if (devNull >= 0)
            ::close(devNull);
        Log::Warning("Application: cannot open " + url + ": fork failed: " + std::strerror(errno));
        return false;
    }
    if (child == 0) {
        pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
        }
        // Nothing of ours (sockets, prefs files) is handed to the browser.
        ::close_range(3, ~0U, 0);
        ::setsid();
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    if (devNull >= 0)
        ::close(devNull);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Warning("Application: cannot open " + url + ": could not start xdg-open");
        return false;
    }
    Log::Info("Application: opened " + url);
    return true;
}

Application::ListenerId Application::Add(bool focus, std::function<void(bool)> call) {
    ListenerId id = nextListenerId++;
    listeners.push_back({id, focus, std::move(call)});
    return id;
}

Application::ListenerId Application::AddFocusListener(FocusListener listener) {
    return Add(true, std::move(listener));
}

Application::ListenerId Application::AddPauseListener(PauseListener listener) {
    return Add(false, std::move(listener));
}

void Application::RemoveListener(ListenerId id) {
    std::erase_if(listeners, [id](const Listener& listener) { return listener.id == id; });
}

void Application::RaiseFocus(bool hasFocus) {
    focused = hasFocus;
    Raise(true, hasFocus);
}

void Application::RaisePause(bool isPaused) {
    paused = isPaused;
    Raise(false, isPaused);
}

void Application::Raise(bool focus, bool value) {
    // Walk the ids present now and look each up again before calling, so a
    // listener may add or remove listeners (itself included) while we walk.
    std::vector<ListenerId> ids;
    for (const auto& listener : listeners) {
        if (listener.focus == focus)
            ids.push_back(listener.id);
    }
    for (ListenerId id : ids) {
        auto it =
            std::find_if(listeners.begin(), listeners.end(), [id](const Listener& l) { return l.id == id; });
        if (it == listeners.end())
            continue;
        auto call = it->call; // the listener may remove itself while running
        call(value);
    }
}

bool Application::EnsureDataDirectory() const {
    std::string error;
    if (AtomicFile::EnsureDirectory(dataDirectory, error))
        return true;
    Log::Error("Application: " + error);
    return false;
}

namespace {

// $NAME/pixora when NAME holds an absolute path (relative values are invalid by
// the base-directory rules), else HOME/fallback/pixora.
std::filesystem::path XdgDirectory(const char* name, const char* fallback) {
    const char* xdg = std::getenv(name);
    if (xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "pixora";
    const char* home = std::getenv("HOME");
    std::string homeDir = home && *home ? home : "";
    if (homeDir.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            homeDir = entry->pw_dir;
    }
    if (homeDir.empty())
        return std::filesystem::path("pixora-data");
    return std::filesystem::path(homeDir) / fallback / "pixora";
}

} // namespace

std::filesystem::path Application::DefaultDataDirectory() {
    return XdgDirectory("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path Application::DefaultStateDirectory() {
    return XdgDirectory("XDG_STATE_HOME", ".local/state");
}

} // namespace pixora
