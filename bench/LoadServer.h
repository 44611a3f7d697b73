#pragma once

// A pixora-server process for the load benchmarks, on a database made once
// for the whole program, and the requests the game client sends it.
#include "bench/BenchGame.h"
#include "bench/ProcessStatus.h"
#include "server/game/Game.h"
#include "server/http/EndpointTable.h"
#include "tests/support/ServerProcess.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pixora::bench {

using server::Endpoint;
using server::EndpointTable;

// What libcurl 7.88 (the client's HTTP library) sends with its default
// Accept-Encoding list.
constexpr const char* clientAccept = "deflate, gzip, br, zstd";
constexpr int playerCount = 2000;
constexpr int loadThreads = 4;

inline double EnvNumber(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atof(value) : fallback;
}

inline double PhaseSeconds() {
    return EnvNumber("PIXORA_BENCH_SECONDS", 3);
}

// The database every benchmark's server starts from, made once.
class LoadWorld {
public:
    static LoadWorld& Get() {
        static LoadWorld world;
        return world;
    }

    std::filesystem::path dir;
    std::string db;
    std::vector<std::string> tokens;
    // The player of each token.
    std::vector<int> userIds;
    int bigMapId = 0;
    EndpointTable endpoints = EndpointTable::Defaults();

private:
    LoadWorld() {
        // Thousands of connections need as many descriptors.
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        dir = std::filesystem::temp_directory_path() / ("pixora-load-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        db = (dir / "server.db").string();
        BenchGame bench(db, 11);
        server::Game& game = bench.game;
        bigMapId = bench.CreateBigMap(1000);
        for (int i = 0; i < playerCount; ++i) {
            auto made = game.accounts.Register("Loader" + std::to_string(i), "password1",
                                               "loader" + std::to_string(i) + "@example.com");
            tokens.push_back(made.Value().token);
            userIds.push_back(made.Value().player.id);
        }
    }
    ~LoadWorld() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// One pixora-server process on the world's database.
class ServerUnderTest {
public:
    // `settings`: more lines of the settings file, after those of [server].
    explicit ServerUnderTest(const std::string& settings = {}) {
        LoadWorld& world = LoadWorld::Get();
        std::filesystem::path config = process.DataDir() / "server.toml";
        std::ofstream(config) << "[server]\nthreads = "
                              << static_cast<int>(EnvNumber("PIXORA_BENCH_THREADS", 8))
                              << "\nkeep_alive_seconds = 120\nread_timeout_seconds = 30\nendpoints = \"\"\n"
                              << settings;
        if (!process.Start(
                {"--config", config.string(), "--host", "127.0.0.1", "--port", "0", "--db", world.db})) {
            std::fprintf(stderr, "bench: the server did not start: %s\n", process.ReadyLine().c_str());
            std::abort();
        }
        pid = ReadPid();
    }
    ~ServerUnderTest() { process.Signal(SIGTERM); }

    int Port() const { return process.Port(); }
    // User and system CPU seconds the server has used.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i)
            fields >> skip;
        double user = 0, system = 0;
        fields >> user >> system;
        return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // "VmHWM" (peak) or "VmRSS" in MB.
    double MemoryMb(const std::string& key) const {
        const long kib = StatusKiB(key, std::to_string(pid));
        return kib < 0 ? 0 : static_cast<double>(kib) / 1024.0;
    }

private:
    // The server process is the child whose port answers: the newest child
    // of this process.
    static int ReadPid() {
        int newest = -1;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            int id = std::atoi(entry.path().filename().c_str());
            if (id <= 0)
                continue;
            std::ifstream stat(entry.path() / "stat");
            std::string text((std::istreambuf_iterator<char>(stat)), {});
            size_t close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream fields(text.substr(close + 2));
            std::string state;
            int parent = 0;
            fields >> state >> parent;
            if (parent == getpid() && id > newest)
                newest = id;
        }
        return newest;
    }

    ServerProcess process;
    int pid = -1;
};

inline std::string Request(const std::string& method, const std::string& path, const std::string& token,
                           const std::string& body, const char* accept) {
    std::string head = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n";
    if (accept)
        head += std::string("Accept-Encoding: ") + accept + "\r\n";
    if (!token.empty())
        head += "Authorization: Bearer " + token + "\r\n";
    if (method == "POST")
        head += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

} // namespace pixora::bench
