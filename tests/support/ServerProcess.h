#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pixora {

// The real pixora-server binary run as a child process, for tests that talk
// to the game server over real HTTP.
//
//   ServerProcess server;
//   ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
//   ... server.Url() ...   // "http://127.0.0.1:PORT/"
//
// StartFresh gives the server its own database in a temporary directory and
// a free port; the destructor stops it with SIGTERM (SIGKILL when it does not
// stop in time) and removes that directory.
class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();

    // $PIXORA_BIN/pixora-server when set, else the pixora-server of the build
    // directory the running test program belongs to.
    static std::string Binary();
    static bool BinaryExists();

    // {"--time-scale", scale, "--time-origin", now}: the clock a server and a
    // client started with it share.
    static std::vector<std::string> ScaledClock(int scale);

    // Runs the binary with exactly these arguments and waits (bounded) for
    // its "listening on" line; false when it did not come.
    bool Start(const std::vector<std::string>& args, double timeoutSeconds = 20);
    // Start with config/server.toml, port 0 and a database in DataDir(),
    // followed by `extra` (for example {"--time-scale", "10", "--time-origin", T}).
    bool StartFresh(const std::vector<std::string>& extra = {}, double timeoutSeconds = 20);
    // StartFresh on a port below the kernel's ephemeral range, which no
    // other program's port-0 listener or outgoing connection takes while this
    // server is down: for a test that restarts it on the same address.
    bool StartFreshOnKeptPort(const std::vector<std::string>& extra = {}, double timeoutSeconds = 20);
    // The arguments StartFresh uses before `extra`.
    std::vector<std::string> FreshArgs();
    // FreshArgs on the port the server has now, followed by `extra`: a start
    // again on the same address and database (after a kill, say).
    std::vector<std::string> SamePortArgs(const std::vector<std::string>& extra = {});
    // Runs the binary to its end; returns its exit code (-1 on a timeout).
    static int RunToEnd(const std::vector<std::string>& args, std::string* output,
                        double timeoutSeconds = 20);
    // `pixora-server user add NAME PASSWORD EMAIL [--dev]` on DataDir()'s
    // database; true when the account was made.
    bool AddUser(const std::string& name, const std::string& password, const std::string& email,
                 bool dev = false);

    int Port() const { return port; }
    bool Running() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    // The address of the ready line ("http://127.0.0.1:PORT/").
    std::string Url() const;
    const std::string& ReadyLine() const { return readyLine; }
    // A temporary directory owned by this object (made on first use).
    const std::filesystem::path& DataDir();
    std::string DatabasePath() { return (DataDir() / "server.db").string(); }

    // Lets every thread of the running server use only cpus [first, first +
    // count): a fixed core budget, as if it had a machine of that size.
    bool PinTo(int first, int count);

    // Sends a signal and waits (bounded) for the exit; returns the exit code,
    // 128 + signal for a killed process, or -1 on a timeout.
    int Signal(int sig, double timeoutSeconds = 20);

private:
    pid_t pid = -1;
    int port = 0;
    std::string readyLine;
    std::filesystem::path dataDir;
};

} // namespace pixora
