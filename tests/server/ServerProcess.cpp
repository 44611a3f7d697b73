/*
 * Runs the server binary as a child and reads its standard output through a pipe. Start waits for
 * the first line and takes the port from it, leaving the child running; RunToEnd collects the
 * output and the exit code. Waits for output and for exit have deadlines, so a hung child cannot
 * hang the tests.
 */
#include "tests/server/ServerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pixora::server::test {
namespace {

using Clock = std::chrono::steady_clock;

// On success the caller owns readFd and must close it, and must wait for the child.
pid_t Spawn(const std::vector<std::string>& args, int& readFd) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // The pointers borrow from binary and args, which live until execv replaces the process;
        // the list must end with a null.
        std::vector<char*> argv;
        std::string binary = ServerProcess::Binary();
        argv.push_back(binary.data());
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and buffers copied from
        // the test process.
        _exit(127);
    }
    // The parent must give up its write end, or the pipe would never report its end.
    close(fds[1]);
    readFd = fds[0];
    return child;
}

// Reads what the child wrote until `done` holds, the pipe closes or time runs out.
template <class Done>
void ReadUntil(int fd, std::string& out, double timeoutSeconds, Done done) {
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!done(out) && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // Less than a millisecond left rounds to 0, and a negative value would make poll wait
        // forever, so at least 1 ms is passed.
        if (poll(&p, 1, std::max(ms, 1)) <= 0)
            continue;
        char buffer[512];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
}

int WaitExit(pid_t pid, double timeoutSeconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (Clock::now() < deadline) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // A child killed by SIGKILL (9) gives 137. Real exit codes are 0 to 255, so -1 is free to
        // mean a timeout.
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

} // namespace

std::string ServerProcess::Binary() {
    const char* dir = std::getenv("PIXORA_BIN");
    return std::string(dir && *dir ? dir : "build/bin") + "/pixora-server";
}

ServerProcess::~ServerProcess() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        // Waiting after the kill collects the child, so no zombie stays behind.
        WaitExit(pid, 10);
    }
}

bool ServerProcess::Start(const std::vector<std::string>& args, double timeoutSeconds) {
    int fd = -1;
    pid = Spawn(args, fd);
    if (pid <= 0)
        return false;
    std::string out;
    ReadUntil(fd, out, timeoutSeconds, [](const std::string& s) { return s.find('\n') != std::string::npos; });
    close(fd);
    size_t end = out.find('\n');
    if (end == std::string::npos)
        return false;
    readyLine = out.substr(0, end);
    size_t colon = readyLine.rfind(':');
    if (readyLine.rfind("listening on http", 0) != 0 || colon == std::string::npos)
        return false;
    port = std::atoi(readyLine.c_str() + colon + 1);
    return port > 0;
}

int ServerProcess::RunToEnd(const std::vector<std::string>& args, std::string* output, double timeoutSeconds) {
    int fd = -1;
    pid_t child = Spawn(args, fd);
    if (child <= 0)
        return -1;
    std::string out;
    // The condition never holds, so this reads until the pipe closes or time runs out; reading on
    // keeps the child from blocking on a full pipe.
    ReadUntil(fd, out, timeoutSeconds, [](const std::string&) { return false; });
    close(fd);
    int code = WaitExit(child, timeoutSeconds);
    if (code == -1) {
        kill(child, SIGKILL);
        WaitExit(child, 10);
    }
    if (output)
        *output = out;
    return code;
}

int ServerProcess::Signal(int sig, double timeoutSeconds) {
    if (pid <= 0)
        return -1;
    kill(pid, sig);
    int code = WaitExit(pid, timeoutSeconds);
    // A collected pid may be reused by the system, so it is forgotten. After a timeout it is kept
    // for the destructor to kill.
    if (code != -1)
        pid = -1;
    return code;
}

} // namespace pixora::server::test
