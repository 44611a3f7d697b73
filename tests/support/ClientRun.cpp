/*
 * Runs the client as a child process and collects its exit code, standard output and standard
 * error. Play writes the script into the work directory, prepares the arguments and environment
 * before the fork, and sends the child's output to files that it reads back after the wait. The
 * work directory is made on first use and holds the default data directory, so both disappear with
 * the object. A counter numbers the files of each run, which keeps a later Play from overwriting
 * those of an earlier one.
 */
#include "tests/support/ClientRun.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pixora {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Test programs live in <build>/tests/, the client in <build>/bin/.
fs::path OwnDirectory() {
    // The link names the running executable itself, so the result does not depend on the working
    // directory. An empty path tells Binary that the lookup failed.
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

// Waits for the child's end; -1 (and the child killed) when time runs out.
int WaitOrKill(pid_t pid, double timeoutSeconds, bool& timedOut) {
    // The steady clock keeps the limit right even if the wall clock is set during the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    // With WNOHANG, waitpid returns 0 as long as the child is still running, so the loop can look
    // at the deadline between polls.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon; it also reaps the child,
            // which would otherwise stay behind as a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal has no exit code and also gives -1, but timedOut stays false,
    // which tells a crash from a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ClientRun::~ClientRun() {
    std::error_code ignored;
    if (!workDir.empty()) {
        fs::remove_all(workDir, ignored);
    }
}

std::string ClientRun::Binary() {
    const char* dir = std::getenv("PIXORA_BIN");
    if (dir && *dir) {
        return std::string(dir) + "/pixora";
    }
    const fs::path own = OwnDirectory();
    // For a test program in /b/tests this tries /b/tests/pixora, then /b/bin/pixora. The check for
    // an empty directory stops a failed lookup from matching paths relative to the working
    // directory.
    for (const fs::path& candidate : {own / "pixora", own.parent_path() / "bin" / "pixora"}) {
        if (!own.empty() && fs::exists(candidate)) {
            return candidate.string();
        }
    }
    return "build/bin/pixora";
}

bool ClientRun::BinaryExists() {
    return fs::exists(Binary());
}

const fs::path& ClientRun::WorkDir() {
    if (workDir.empty()) {
        std::random_device random;
        // The process id and a random number keep test programs running in parallel, and several
        // objects in one program, out of each other's directories.
        workDir = fs::temp_directory_path() /
                  ("pixora-client-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        fs::create_directories(workDir);
    }
    return workDir;
}

void ClientRun::SetDataDir(fs::path dir) {
    dataDir = std::move(dir);
}

const fs::path& ClientRun::DataDir() {
    // Only the path is chosen here; this method does not create the directory.
    if (dataDir.empty()) {
        dataDir = WorkDir() / "data";
    }
    return dataDir;
}

ClientRun::Outcome ClientRun::Play(std::string_view script, double timeoutSeconds) {
    const std::string run = std::to_string(++runs);
    const fs::path scriptFile = WorkDir() / ("script-" + run + ".txt");
    const fs::path outFile = WorkDir() / ("out-" + run + ".txt");
    const fs::path errFile = WorkDir() / ("err-" + run + ".txt");
    // The temporary stream is closed at the end of this statement, so the script is written out
    // before the child starts.
    std::ofstream(scriptFile, std::ios::binary) << script;

    std::vector<std::string> args = {Binary(),     "--headless",      "--script", scriptFile.string(),
                                     "--data-dir", DataDir().string()};
    if (!server.empty()) {
        args.insert(args.end(), {"--server", server});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not grow or change from here until
    // execve.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // The environment is made here: a forked child of a threaded test may only exec.
    std::map<std::string, std::string> chosen = {{"SDL_VIDEODRIVER", "dummy"},
                                                 {"SDL_AUDIODRIVER", "dummy"},
                                                 // Keep the machine's own client settings out of the run.
                                                 {"XDG_CONFIG_HOME", (WorkDir() / "config-home").string()},
                                                 // Tests read the whole log on standard error.
                                                 {"PIXORA_LOG_TERMINAL", "all"}};
    for (const auto& [name, value] : extraEnvironment) {
        chosen[name] = value;
    }
    std::vector<std::string> environment;
    for (const auto& [name, value] : chosen) {
        environment.push_back(name + "=" + value);
    }
    // Inherited variables are added only when no chosen one has the same name. A
    // SDL_VIDEODRIVER=x11 from the shell is dropped, for example, so the client does not get two
    // entries for one name.
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string name(entry.substr(0, entry.find('=')));
        if (!chosen.count(name)) {
            environment.emplace_back(entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    Outcome outcome;
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) {
            // _exit skips the exit handlers and stream buffers copied from the test program. The
            // caller sees 127 as the exit code, both here and when execve fails.
            _exit(127);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // No child exists in this case, so there is nothing to wait for; exitCode keeps its initial
    // -1.
    if (child < 0) {
        outcome.err = "cannot start " + args[0];
        return outcome;
    }
    outcome.exitCode = WaitOrKill(child, timeoutSeconds, outcome.timedOut);
    // The files are read after a timeout too, so the output written before the kill is still
    // reported.
    outcome.out = Slurp(outFile);
    outcome.err = Slurp(errFile);
    if (outcome.timedOut) {
        outcome.err += "\n(killed after " + std::to_string(timeoutSeconds) + " s)";
    }
    return outcome;
}

} // namespace pixora
