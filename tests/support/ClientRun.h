#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// The real pixora client run headless on a driver script, for scenario tests
// that play the game against a real or scripted server.
//
//   ServerProcess server;
//   ASSERT_TRUE(server.StartFresh());
//   ClientRun client;
//   client.SetServer(server.Url());
//   const ClientRun::Outcome o = client.Play("expect-text Pixora 5\nclick-text Sign in\n");
//   EXPECT_EQ(o.exitCode, 0) << o.err;
//
// Each run gets the data directory DataDir() (a temporary directory owned by
// this object unless SetDataDir chose one), so a second Play continues with
// what the first stored (the sign-in token, prefs). The client reads no user
// settings file of the machine, and SDL runs with its dummy drivers.
class ClientRun {
public:
    struct Outcome {
        int exitCode = -1; // the client's exit code; -1 when it was killed or did not start
        bool timedOut = false;
        std::string out; // standard output: "Script passed", dumps, "Screenshot: ..." lines
        std::string err; // standard error: the log and the "FAILED at line N" report
    };

    ClientRun() = default;
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;
    ~ClientRun();

    // $PIXORA_BIN/pixora when set, else the pixora of the build directory the
    // running test program belongs to.
    static std::string Binary();
    static bool BinaryExists();

    // The game server address passed as --server (none by default).
    void SetServer(std::string url) { server = std::move(url); }
    // Uses dir as the client's data directory; it is not removed afterwards.
    void SetDataDir(std::filesystem::path dir);
    // More command-line words for every run, e.g. {"--demo"} or
    // {"--time-scale", "10", "--time-origin", T}.
    void SetExtraArgs(std::vector<std::string> args) { extraArgs = std::move(args); }
    // An environment variable for every run. By default the client runs with
    // SDL's dummy drivers and PIXORA_LOG_TERMINAL=all (the whole log on
    // standard error); a variable set here replaces the default.
    void SetEnvironment(std::string name, std::string value) {
        extraEnvironment[std::move(name)] = std::move(value);
    }

    // Runs `pixora --headless --script FILE` on script and waits for its end;
    // past timeoutSeconds of real time the client is killed.
    Outcome Play(std::string_view script, double timeoutSeconds = 120);

    const std::filesystem::path& DataDir();
    // A directory for this object's scripts and output, removed with it.
    const std::filesystem::path& WorkDir();

private:
    std::string server;
    std::vector<std::string> extraArgs;
    std::map<std::string, std::string> extraEnvironment;
    std::filesystem::path dataDir;
    std::filesystem::path workDir;
    int runs = 0;
};

} // namespace pixora
