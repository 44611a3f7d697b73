// Scale-out of the game server: real pixora-server processes on one private
// PostgreSQL cluster, against one on SQLite, with 2,000 players spread over
// the instances. Every player syncs as the client does (moving a step each
// time, the client's Accept-Encoding) and one request in eight mines a pixel.
// Phases in one run: one instance on SQLite, one on PostgreSQL, two on one
// PostgreSQL database. Reported: requests/s, p50 and p99 per phase, 5xx and
// network errors, and the ratios two/one and PostgreSQL/SQLite.
#include "tests/support/PostgresCluster.h"
#include "tests/support/ServerProcess.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pixora {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int playerCount = 2000;
constexpr int connectionCount = 64;
constexpr double phaseSeconds = 6.0;
constexpr int serverThreads = 32;
constexpr const char* clientEncodings = "deflate, gzip, br, zstd";

struct Player {
    std::string token;
    int id = 0;
    int step = 0;
};

struct PhaseResult {
    double requestsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    int serverErrors = 0;
    int networkErrors = 0;
};

// Settings for the benchmark's servers: the repository's, with the cheap
// password hash (2,000 registrations) and the endpoint file beside them.
std::filesystem::path WriteSettings(const std::filesystem::path& dir) {
    std::ifstream in("config/server.toml");
    std::stringstream text;
    text << in.rdbuf();
    std::string settings = text.str();
    auto set = [&](const std::string& from, const std::string& to) {
        if (size_t at = settings.find(from); at != std::string::npos)
            settings.replace(at, from.size(), to);
    };
    set("fast_hashing = false", "fast_hashing = true");
    // Each request waits on its database round trips on a thread of its own:
    // on PostgreSQL those are network round trips, so the servers get the
    // threads a deployment on it would (server/README.md, "Several instances").
    set("threads = 8", "threads = " + std::to_string(serverThreads));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "server.toml") << settings;
    std::filesystem::copy_file("config/endpoints.toml", dir / "endpoints.toml",
                               std::filesystem::copy_options::overwrite_existing);
    return dir / "server.toml";
}

std::string Field(const std::string& body, const std::string& key) {
    const std::string marker = "\"" + key + "\":";
    size_t at = body.find(marker);
    if (at == std::string::npos)
        return {};
    at += marker.size();
    if (body[at] == '"') {
        size_t end = body.find('"', at + 1);
        return body.substr(at + 1, end - at - 1);
    }
    size_t end = body.find_first_of(",}", at);
    return body.substr(at, end - at);
}

class Phase {
public:
    Phase(const std::string& database, int instances, const std::filesystem::path& settings) {
        for (int i = 0; i < instances; ++i) {
            servers.push_back(std::make_unique<ServerProcess>());
            if (!servers.back()->Start(
                    {"--config", settings.string(), "--port", "0", "--host", "127.0.0.1", "--db", database}))
                return;
        }
        ready = true;
    }

    bool Ready() const { return ready; }

    // Registers the players, each through the instance that will serve it.
    bool Register(std::vector<Player>& players, const std::string& tag) {
        for (size_t i = 0; i < players.size(); ++i) {
            httplib::Client client("127.0.0.1", servers[i % servers.size()]->Port());
            const std::string name = tag + std::to_string(i);
            auto res = client.Post("/register",
                                   R"({"username":")" + name + R"(","email":")" + name +
                                       R"(@example.com","password":"password1"})",
                                   "application/json");
            if (!res || res->status != 200)
                return false;
            players[i].token = Field(res->body, "token");
            players[i].id = std::atoi(Field(res->body, "id").c_str());
        }
        return true;
    }

    PhaseResult Run(std::vector<Player>& players) {
        std::atomic<bool> stop{false};
        std::vector<std::vector<double>> latencies(connectionCount);
        std::atomic<int> serverErrors{0}, networkErrors{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < connectionCount; ++t) {
            threads.emplace_back([&, t] {
                const size_t instance = static_cast<size_t>(t) % servers.size();
                httplib::Client client("127.0.0.1", servers[instance]->Port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                client.set_decompress(false);
                client.set_read_timeout(30, 0);
                std::minstd_rand random(static_cast<unsigned>(t + 1));
                // This connection's players: those registered through its instance.
                std::vector<Player*> own;
                for (size_t i = instance + servers.size() * (static_cast<size_t>(t) / servers.size());
                     i < players.size(); i += static_cast<size_t>(connectionCount))
                    own.push_back(&players[i]);
                size_t next = 0, sent = 0;
                while (!stop.load(std::memory_order_relaxed) && !own.empty()) {
                    Player& p = *own[next++ % own.size()];
                    httplib::Headers headers{{"Authorization", "Bearer " + p.token},
                                             {"Accept-Encoding", clientEncodings}};
                    std::string path, body;
                    if (++sent % 8 == 0) {
                        path = "/mine_pixel";
                        body = R"({"user_id":)" + std::to_string(p.id) + R"(,"map_id":1,"x":)" +
                               std::to_string(1 + random() % 98) + R"(,"y":)" +
                               std::to_string(1 + random() % 98) + "}";
                    } else {
                        ++p.step;
                        path = "/sync";
                        body = R"({"map_id":1,"map_x":)" + std::to_string(1 + p.id % 98) + R"(,"map_y":)" +
                               std::to_string(1 + p.step % 98) + "}";
                    }
                    const auto start = SteadyClock::now();
                    auto res = client.Post(path.c_str(), headers, body, "application/json");
                    latencies[static_cast<size_t>(t)].push_back(
                        std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
                    if (!res)
                        ++networkErrors;
                    else if (res->status >= 500)
                        ++serverErrors;
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(phaseSeconds));
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
        std::vector<double> all;
        for (const auto& part : latencies)
            all.insert(all.end(), part.begin(), part.end());
        std::sort(all.begin(), all.end());
        PhaseResult result;
        result.requestsPerSecond = static_cast<double>(all.size()) / phaseSeconds;
        if (!all.empty()) {
            result.p50Ms = all[all.size() / 2];
            result.p99Ms = all[all.size() * 99 / 100];
        }
        result.serverErrors = serverErrors;
        result.networkErrors = networkErrors;
        return result;
    }

private:
    std::vector<std::unique_ptr<ServerProcess>> servers;
    bool ready = false;
};

void Report(benchmark::State& state, const std::string& name, const PhaseResult& r) {
    state.counters[name + "_rps"] = r.requestsPerSecond;
    state.counters[name + "_p50_ms"] = r.p50Ms;
    state.counters[name + "_p99_ms"] = r.p99Ms;
    state.counters[name + "_5xx"] = r.serverErrors;
    state.counters[name + "_net_errors"] = r.networkErrors;
}

void BM_ServerScaleOut(benchmark::State& state) {
    PostgresCluster* cluster = PostgresCluster::Shared();
    if (!cluster || !ServerProcess::BinaryExists()) {
        state.SkipWithError(cluster ? "no pixora-server binary" : PostgresCluster::WhyNot().c_str());
        return;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pixora-scale-out-" + std::to_string(getpid()));
    const std::filesystem::path settings = WriteSettings(dir);
    for (auto _ : state) {
        struct Case {
            std::string name;
            std::string database;
            int instances;
        };
        const Case cases[] = {{"sqlite_one", (dir / "one.db").string(), 1},
                              {"pg_one", cluster->NewDatabase(), 1},
                              {"pg_two", cluster->NewDatabase(), 2}};
        PhaseResult results[3];
        for (size_t c = 0; c < 3; ++c) {
            Phase phase(cases[c].database, cases[c].instances, settings);
            std::vector<Player> players(playerCount);
            if (!phase.Ready() || !phase.Register(players, "p" + std::to_string(c) + "x")) {
                state.SkipWithError(("servers of " + cases[c].name + " did not start or register").c_str());
                return;
            }
            results[c] = phase.Run(players);
            Report(state, cases[c].name, results[c]);
        }
        state.counters["ratio_two_over_one"] = results[2].requestsPerSecond / results[1].requestsPerSecond;
        state.counters["ratio_pg_over_sqlite"] = results[1].requestsPerSecond / results[0].requestsPerSecond;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_ServerScaleOut)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
} // namespace pixora
