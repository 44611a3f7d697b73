#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace pixora::server::test {

// The real pixora-server binary (from $PIXORA_BIN) run as a child process.
class ServerProcess {
public:
    ~ServerProcess();

    static std::string Binary();
    // Runs the binary with these arguments and waits (bounded) for its
    // "listening on" line; false when it did not come.
    bool Start(const std::vector<std::string>& args, double timeoutSeconds = 20);
    // Runs the binary to its end; returns its exit code (-1 on a timeout).
    static int RunToEnd(const std::vector<std::string>& args, std::string* output, double timeoutSeconds = 20);

    int Port() const { return port; }
    const std::string& ReadyLine() const { return readyLine; }
    // Sends a signal and waits (bounded) for the exit; returns the exit code,
    // 128 + signal for a killed process, or -1 on a timeout.
    int Signal(int sig, double timeoutSeconds = 20);

private:
    pid_t pid = -1;
    int port = 0;
    std::string readyLine;
};

} // namespace pixora::server::test
