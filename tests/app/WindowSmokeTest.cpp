#include "tests/support/ClientRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pixora {
namespace {

namespace fs = std::filesystem;

// A virtual X display for as long as it lives (Xvfb picks a free number).
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (!fs::exists("/usr/bin/Xvfb") || pipe(fds) != 0) {
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1080x1920x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients.
        pollfd p{fds[0], POLLIN, 0};
        char buffer[16] = {};
        if (pid > 0 && poll(&p, 1, 20000) > 0 && read(fds[0], buffer, sizeof buffer - 1) > 0) {
            number = std::atoi(buffer);
            ready = true;
        }
        close(fds[0]);
    }
    ~VirtualDisplay() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    bool Ready() const { return ready; }
    std::string Name() const { return ":" + std::to_string(number); }

private:
    pid_t pid = -1;
    int number = 0;
    bool ready = false;
};

std::string Slurp(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window as a player opens it: on a real (virtual) X display it opens,
// draws and closes cleanly on SIGTERM; with a display that does not answer it
// refuses instead of running invisibly.
TEST(WindowSmokeTest, OpensOnAnXDisplayAndRefusesWithoutOne) {
    if (!ClientRun::BinaryExists()) {
        GTEST_SKIP() << "no client binary at " << ClientRun::Binary();
    }
    VirtualDisplay display;
    if (!display.Ready()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    const fs::path dir = fs::temp_directory_path() / ("pixora-window-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto run = [&](const std::string& displayName) {
        // timeout stops the client after 3 s; --preserve-status passes on the client's own exit code.
        // The X and GL client libraries keep allocations until exit; under the leak checker of a
        // sanitizer build those would turn a clean exit into a failure that is not ours.
        const std::string command =
            "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + displayName +
            " SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME='" + dir.string() +
            "' timeout --preserve-status -s TERM 3 '" + ClientRun::Binary() + "' --demo --data-dir '" +
            (dir / "data").string() + "' 2>'" + (dir / "err").string() + "' >/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    // The display must answer a plain X client first (xdotool asks for its
    // size): a virtual display that serves nobody says nothing of the game.
    const std::string probe = "DISPLAY=" + display.Name() + " xdotool getdisplaygeometry >/dev/null 2>&1";
    bool answers = false;
    for (int attempt = 0; attempt < 20 && !answers; ++attempt) {
        answers = std::system(probe.c_str()) == 0;
        if (!answers)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!answers && std::system("command -v xdotool >/dev/null 2>&1") == 0) {
        GTEST_SKIP() << "the virtual display " << display.Name() << " answers no X client";
    }
    // A heavily loaded machine can make the first X connections fail before the
    // server serves them (SDL then falls back to an invisible driver); a few
    // more tries a second apart tell that apart from a client that never opens.
    int status = run(display.Name());
    for (int attempt = 2; status != 0 && attempt <= 4; ++attempt) {
        std::cerr << "window run failed (" << status << "): " << Slurp(dir / "err") << "\n";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        status = run(display.Name());
    }
    EXPECT_EQ(status, 0);
    std::string err = Slurp(dir / "err");
    EXPECT_NE(err.find("Window: x11 video"), std::string::npos) << err;

    EXPECT_EQ(run(":59999"), 1); // no X server has that number
    err = Slurp(dir / "err");
    EXPECT_NE(err.find("No display to open the window on"), std::string::npos) << err;

    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// F11 under a window manager fills the screen, the canvas letterboxed in it
// (the script saves the picture and checks the window's size).
TEST(WindowSmokeTest, FullscreenFillsTheScreen) {
    if (!ClientRun::BinaryExists()) {
        GTEST_SKIP() << "no client binary at " << ClientRun::Binary();
    }
    const fs::path dir = fs::temp_directory_path() / ("pixora-fullscreen-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 scripts/fullscreen-shot.sh '" + (dir / "full.png").string() + "' '" +
        fs::path(ClientRun::Binary()).parent_path().string() + "' >'" + (dir / "log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string log = Slurp(dir / "log");
    std::error_code ignored;
    const bool saved = fs::file_size(dir / "full.png", ignored) > 1000;
    fs::remove_all(dir, ignored);
    if (code == 77) {
        GTEST_SKIP() << log;
    }
    EXPECT_EQ(code, 0) << log;
    EXPECT_NE(log.find("fullscreen: 1280x800"), std::string::npos) << log;
    EXPECT_TRUE(saved) << log;
}

} // namespace
} // namespace pixora
