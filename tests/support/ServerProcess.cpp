/*
 * Forks the server binary with its stdout on a pipe and follows it from the first line it prints
 * to its exit. Start keeps the child's pid and takes the port from the ready line, while RunToEnd
 * handles a short-lived child without touching the object. Signal clears pid once the child is
 * reaped, and the start retries and the destructor rely on that to decide whether SIGKILL is
 * needed. The arguments built here share one lazily made data directory, so repeated starts of one
 * object see the same database.
 */
#include "tests/support/ServerProcess.h"

#include "tests/support/CpuPinning.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sched.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pixora {
namespace {

using Clock = std::chrono::steady_clock;

// Returns the child's pid and puts the read end of its stdout in readFd, which the caller must
// close; on failure returns -1 and leaves readFd alone. stderr is not redirected.
pid_t Spawn(const std::vector<std::string>& args, int& readFd) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::string binary = ServerProcess::Binary();
    // Built before the fork so that the child only makes system calls before execv. The pointers
    // refer to binary and args, which outlive the call.
    std::vector<char*> argv;
    argv.push_back(binary.data());
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails; _exit ends the child without running the test program's
        // exit handlers.
        _exit(127);
    }
    // While the parent held this write end, the pipe would never report end of file after the
    // child's exit.
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return -1;
    }
    readFd = fds[0];
    return child;
}

// Reads what the child wrote until `done` holds, the pipe closes or time runs out.
template <class Done> void ReadUntil(int fd, std::string& out, double timeoutSeconds, Done done) {
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!done(out) && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        int ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // A negative timeout would make poll wait forever and 0 would spin, so the wait is at
        // least 1 ms. On a timeout or an interrupted poll the loop checks the deadline again.
        if (poll(&p, 1, std::max(ms, 1)) <= 0)
            continue;
        char buffer[512];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
}

// Polls every 10 ms and reaps the child, so its pid must not be used after a result other than -1.
// A child killed by SIGKILL (9) gives 137; -1 cannot clash with an exit code, as those are 0 to
// 255.
int WaitExit(pid_t pid, double timeoutSeconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (Clock::now() < deadline) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// The directory of the running program: test programs live in
// <build>/tests/ and the server in <build>/bin/.
std::filesystem::path OwnDirectory() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

} // namespace

std::string ServerProcess::Binary() {
    const char* dir = std::getenv("PIXORA_BIN");
    if (dir && *dir)
        return std::string(dir) + "/pixora-server";
    std::filesystem::path own = OwnDirectory();
    // A test in /b/tests looks for /b/tests/pixora-server, then /b/bin/pixora-server. An empty own
    // is ruled out because the candidates would then be relative to the working directory.
    for (const std::filesystem::path& candidate :
         {own / "pixora-server", own.parent_path() / "bin" / "pixora-server"})
        if (!own.empty() && std::filesystem::exists(candidate))
            return candidate.string();
    return "build/bin/pixora-server";
}

// The origin is the current time in whole seconds, so build the list once and give it to both
// sides; a second call may yield another origin.
std::vector<std::string> ServerProcess::ScaledClock(int scale) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return {"--time-scale", std::to_string(scale), "--time-origin", std::to_string(now.count())};
}

bool ServerProcess::BinaryExists() {
    return std::filesystem::exists(Binary());
}

ServerProcess::~ServerProcess() {
    // On a timeout Signal leaves pid set, so it can still be killed here. The process is dealt
    // with before its directory is removed.
    if (pid > 0 && Signal(SIGTERM, 10) == -1) {
        kill(pid, SIGKILL);
        WaitExit(pid, 10);
    }
    if (!dataDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
}

const std::filesystem::path& ServerProcess::DataDir() {
    if (dataDir.empty()) {
        std::random_device random;
        dataDir = std::filesystem::temp_directory_path() /
                  ("pixora-server-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(dataDir);
    }
    return dataDir;
}

std::vector<std::string> ServerProcess::FreshArgs() {
    return {"--config", "config/server.toml", "--port", "0", "--host", "127.0.0.1", "--db", DatabasePath()};
}

std::vector<std::string> ServerProcess::SamePortArgs(const std::vector<std::string>& extra) {
    std::vector<std::string> args = FreshArgs();
    // Replaces the "0" after --port. This happens before extra is appended, so a --port in extra
    // is left as given.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--port")
            args[i + 1] = std::to_string(port);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Call this with no server running, since pid is overwritten. When it fails after the spawn, pid
// stays set and the caller or the destructor has to stop the child.
bool ServerProcess::Start(const std::vector<std::string>& args, double timeoutSeconds) {
    int fd = -1;
    pid = Spawn(args, fd);
    if (pid <= 0)
        return false;
    std::string out;
    ReadUntil(fd, out, timeoutSeconds,
              [](const std::string& s) { return s.find('\n') != std::string::npos; });
    close(fd);
    size_t end = out.find('\n');
    if (end == std::string::npos)
        return false;
    // Stored before it is checked, so a first line that is not the ready line can still be shown
    // in a failure message.
    readyLine = out.substr(0, end);
    size_t colon = readyLine.rfind(':');
    if (readyLine.rfind("listening on http", 0) != 0 || colon == std::string::npos)
        return false;
    port = std::atoi(readyLine.c_str() + colon + 1);
    return port > 0;
}

bool ServerProcess::StartFreshOnKeptPort(const std::vector<std::string>& extra, double timeoutSeconds) {
    std::random_device random;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // 20000-31999: under Linux's ephemeral ports (32768 up), so only
        // programs that ask for this very port could take it.
        port = 20000 + static_cast<int>(random() % 12000);
        if (Start(SamePortArgs(extra), timeoutSeconds))
            return true;
        // Most likely the port was in use: the server said so and ended.
        if (pid > 0 && Signal(SIGTERM, 10) == -1) {
            kill(pid, SIGKILL);
            WaitExit(pid, 10);
        }
        // Signal does not reset pid after a timeout, so it is cleared here before the next attempt
        // or the final return.
        pid = -1;
    }
    return false;
}

bool ServerProcess::StartFresh(const std::vector<std::string>& extra, double timeoutSeconds) {
    std::vector<std::string> args = FreshArgs();
    args.insert(args.end(), extra.begin(), extra.end());
    return Start(args, timeoutSeconds);
}

std::string ServerProcess::Url() const {
    constexpr std::string_view prefix = "listening on ";
    if (readyLine.rfind(prefix, 0) == 0)
        return readyLine.substr(prefix.size());
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

int ServerProcess::RunToEnd(const std::vector<std::string>& args, std::string* output,
                            double timeoutSeconds) {
    int fd = -1;
    pid_t child = Spawn(args, fd);
    if (child <= 0)
        return -1;
    std::string out;
    // The condition never holds, so this drains the pipe until it closes or time runs out; a child
    // with much output does not block on a full pipe.
    ReadUntil(fd, out, timeoutSeconds, [](const std::string&) { return false; });
    close(fd);
    // The wait has a time limit of its own, so with 20 seconds the two steps can take about 40
    // together. After a timeout the child is killed and reaped, but code stays -1.
    int code = WaitExit(child, timeoutSeconds);
    if (code == -1) {
        kill(child, SIGKILL);
        WaitExit(child, 10);
    }
    if (output)
        *output = out;
    return code;
}

bool ServerProcess::AddUser(const std::string& name, const std::string& password, const std::string& email,
                            bool dev) {
    std::vector<std::string> args = {
        "user", "add", name, password, email, "--db", DatabasePath(), "--config", "config/server.toml"};
    if (dev)
        args.push_back("--dev");
    return RunToEnd(args, nullptr) == 0;
}

bool ServerProcess::PinTo(int first, int count) {
    return PinProcess(pid, first, count);
}

int ServerProcess::Signal(int sig, double timeoutSeconds) {
    if (pid <= 0)
        return -1;
    kill(pid, sig);
    int code = WaitExit(pid, timeoutSeconds);
    if (code != -1)
        pid = -1;
    return code;
}

} // namespace pixora
