// The four programs' command lines: --version, usage errors, and the headless
// client ending cleanly on SIGTERM and SIGINT.
#include "tests/support/ClientRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pixora {
namespace {

// Runs the game's programs as real child processes and checks their exit status and what they
// print. RunProgram forks, sends the child's stdout and stderr to two files in the test's
// directory, waits for it to end and returns a Ran built from its status and those files. The
// fixture supplies the directory with the binaries and a scratch directory, which is removed after
// each test. Each run truncates the same two files, so a result has to be read into its Ran before
// the next run starts, as RunProgram does.
struct Ran {
    int status = -1;
    std::string out, err;
};

// A file that can't be opened gives an empty string, not an error.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs program with args, output to files under dir; `during` runs with the
// child's pid while it runs (e.g. to signal it).
Ran RunProgram(const std::filesystem::path& dir, const std::string& program, std::vector<std::string> args,
               const std::function<void(pid_t)>& during = {}) {
    const std::filesystem::path out = dir / "out.txt", err = dir / "err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptors 1 and 2 stay open across execv, so the program writes to the files without
        // knowing it.
        dup2(o, 1);
        dup2(e, 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        // argv only points into program and args, so both must stay alive and unchanged until
        // execv.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and 127 matches no status expected here.
        _exit(127);
    }
    // Runs before waitpid, so the pid still belongs to this child even if it has already exited.
    if (during)
        during(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    Ran ran;
    // A normal exit gives 0 or more, death by a signal gives the negated number: an uncaught
    // SIGTERM is -15.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    ran.out = Slurp(out);
    ran.err = Slurp(err);
    return ran;
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        bin = std::filesystem::path(ClientRun::Binary()).parent_path();
        dir = std::filesystem::temp_directory_path() / ("pixora-cli-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path bin, dir;
};

TEST_F(CommandLineTest, VersionAndUsageErrorsOfEveryProgram) {
    for (const char* name : {"pixora", "pixora-server", "pixora-bots", "pixora-bench"}) {
        const std::string program = (bin / name).string();
        if (!std::filesystem::exists(program))
            continue;
        const Ran version = RunProgram(dir, program, {"--version"});
        EXPECT_EQ(version.status, 0) << name;
        EXPECT_TRUE(version.out.starts_with(std::string(name) + " ")) << version.out;
        const Ran wrong = RunProgram(dir, program, {"--no-such-option"});
        EXPECT_EQ(wrong.status, 2) << name << ": " << wrong.err;
        EXPECT_TRUE(wrong.err.starts_with(std::string(name) + ": ")) << wrong.err;
        // The leading newline requires the usage to start its own line, after the error message.
        EXPECT_NE(wrong.err.find("\nUsage: " + std::string(name)), std::string::npos) << wrong.err;
    }
    // Options that do not go together are usage errors too.
    const Ran alone = RunProgram(dir, (bin / "pixora").string(), {"--headless"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_TRUE(alone.err.starts_with("pixora: --headless needs --script FILE\n")) << alone.err;
}

TEST_F(CommandLineTest, HeadlessClientEndsCleanlyOnSigtermAndSigint) {
    std::ofstream(dir / "long.txt") << "wait 100000\n";
    for (int signal : {SIGTERM, SIGINT}) {
        const Ran ran =
            RunProgram(dir, ClientRun::Binary(),
                       {"--headless", "--script", (dir / "long.txt").string(), "--data-dir",
                        (dir / "data").string(), "--server", "http://127.0.0.1:9/"},
                       [&](pid_t pid) {
                           // Signalled once the script runs (its log has begun).
                           for (int i = 0; i < 600 && !std::filesystem::exists(dir / "data" / "logs"); ++i)
                               std::this_thread::sleep_for(std::chrono::milliseconds(50));
                           std::this_thread::sleep_for(std::chrono::milliseconds(800));
                           kill(pid, signal);
                       });
        // 143 for SIGTERM and 130 for SIGINT: the client must catch the signal and exit by itself,
        // as dying from it would give -15 or -2.
        EXPECT_EQ(ran.status, 128 + signal) << ran.err;
        const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        EXPECT_NE(
            ran.err.find("Script stopped by signal " + std::to_string(signal) + " (" + name + ") at line 1"),
            std::string::npos)
            << ran.err;
    }
}

} // namespace
} // namespace pixora
