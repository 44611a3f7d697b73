// Scale-out of the game server: real pixora-server processes on one private
// PostgreSQL cluster, against one on SQLite, with 2,000 players spread over
// the instances. Every player syncs as the client does (moving a step each
// time, the client's Accept-Encoding) and one request in eight mines a pixel.
// Phases in one run: one instance on SQLite, one on PostgreSQL, two on one
// PostgreSQL database; then one and two on PostgreSQL again with a fixed
// core budget per instance; then those two again with minings of 2 s, so
// that minings end and are settled within the phase as fast as players
// start them. Reported: requests/s, p50 and p99 per phase, 5xx and network
// errors, transactions rolled back, minings settled, and the ratios two/one
// and PostgreSQL/SQLite.
//
// The players make requests far faster than people do (about 5 a second
// each where the client syncs every 3 s), and mine in one request of eight:
// with 60 s minings nothing ends within a phase, as in the first minute of
// play. The settling phases show the other end: settlements keep pace with
// the bench's mines, some 30 times what 2,000 people can start (one mining
// at a time each, 60 s long).
//
// Unpinned, every process shares this one machine's cores: two instances,
// the database and the players (and whatever else runs here) compete for
// them, so the second instance can add only what the machine has left. A
// deployment runs each instance on a machine of its own: the pinned phases
// model that by letting each instance use only `pinnedCores` cores of its
// own (the last cores of the machine), and the database and the players
// share the cores left over when two instances have theirs, in both pinned
// phases alike, so neither takes from an instance's cores.
#include "bench/ServerSettings.h"
#include "server/store/Database.h"
#include "tests/support/CpuPinning.h"
#include "tests/support/PostgresCluster.h"
#include "tests/support/ServerProcess.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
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
constexpr int pinnedCores = 2;
// The pinned phases leave the database and the players the cores that this
// many instances do not take.
constexpr int pinnedInstancesAtMost = 2;

struct Player {
    std::string token;
    int id = 0;
    int step = 0;
};

// CPU seconds (user and system) a process has used so far, 0 when gone.
double CpuSeconds(int pid) {
    const std::vector<std::string> fields = ProcessStat(pid);
    if (fields.size() < 13)
        return 0;
    const double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU seconds of the database: the postmaster and every backend. Backends
// that ended since the last look are not counted: the phases read it while
// their servers still hold their connections.
double DatabaseCpuSeconds(int postmaster) {
    double seconds = CpuSeconds(postmaster);
    for (int backend : ChildrenOf(postmaster))
        seconds += CpuSeconds(backend);
    return seconds;
}

// What a phase left in its PostgreSQL database: the transactions rolled
// back (races lost and run again, deadlocks broken, requests refused
// midway) and the minings settled; -1 each when they cannot be read. A
// backend reports its counts when it ends, so read this after the phase's
// servers have stopped.
struct DatabaseCounts {
    int64_t rolledBack = -1;
    int64_t settled = -1;
};

DatabaseCounts CountsOf(const std::string& address) {
    DatabaseCounts counts;
    try {
        auto db = pixora::server::Database::Open(address, pixora::server::Database::Mode::ReadWrite,
                                                 pixora::server::Database::Durability::Normal);
        auto q = db->Prepare("SELECT (SELECT xact_rollback FROM pg_stat_database WHERE datname = "
                             "current_database()), (SELECT count(*) FROM pixels WHERE settled = 1)");
        if (q->Step()) {
            counts.rolledBack = q->Int(0);
            counts.settled = q->Int(1);
        }
    } catch (const std::exception&) {
    }
    return counts;
}

struct PhaseResult {
    double requestsPerSecond = 0;
    // Cores busy on average during the phase: the server instances' and the database's.
    double serverCores = 0;
    double databaseCores = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    int serverErrors = 0;
    int networkErrors = 0;
    DatabaseCounts database;
};

// Settings for the benchmark's servers: the repository's, with the cheap
// password hash (2,000 registrations), minings of `miningSeconds`, and the
// endpoint file beside them.
std::filesystem::path WriteSettings(const std::filesystem::path& dir, const std::string& name,
                                    int miningSeconds) {
    return bench::WriteServerSettings(
        dir, name,
        {{"fast_hashing = false", "fast_hashing = true"},
         {"mining_seconds = 60", "mining_seconds = " + std::to_string(miningSeconds)},
         // Each request waits on its database round trips on a store thread of its
         // own: on PostgreSQL those are network round trips, so the servers get the
         // store threads a deployment on it would (server/README.md, "Several instances").
         {"store_threads = 16", "store_threads = " + std::to_string(serverThreads)},
         // The players register from this one address, many a second.
         {"registrations_per_address = 10", "registrations_per_address = 0"},
         {"registrations_per_second = 20", "registrations_per_second = 0"}});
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
    // cores > 0: instance i may use only the cores counted from the end of
    // the machine's, `cores` each: [n - cores * (i + 1), n - cores * i); the
    // database (its postmaster and every backend) and the players use
    // [0, n - cores * pinnedInstancesAtMost). Else every process may use
    // every core.
    Phase(const std::string& database, int instances, int cores, const std::filesystem::path& settings,
          int postmaster) {
        const int machine = static_cast<int>(std::thread::hardware_concurrency());
        others = cores > 0 ? machine - cores * pinnedInstancesAtMost : machine;
        // Backends start as the servers connect and take the postmaster's cores.
        if (postmaster > 0 && !PinProcess(postmaster, 0, others, true))
            return;
        for (int i = 0; i < instances; ++i) {
            servers.push_back(std::make_unique<ServerProcess>());
            if (!servers.back()->Start(
                    {"--config", settings.string(), "--port", "0", "--host", "127.0.0.1", "--db", database}))
                return;
            if (cores > 0 && !servers.back()->PinTo(machine - cores * (i + 1), cores))
                return;
        }
        ready = true;
    }

    bool Ready() const { return ready; }
    int Port(size_t instance) const { return servers[instance]->Port(); }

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

    PhaseResult Run(std::vector<Player>& players, int postmaster) {
        auto serverCpu = [&] {
            double seconds = 0;
            for (const auto& server : servers)
                seconds += CpuSeconds(server->Pid());
            return seconds;
        };
        const double serverBefore = serverCpu();
        const double databaseBefore = postmaster > 0 ? DatabaseCpuSeconds(postmaster) : 0;
        std::atomic<bool> stop{false};
        std::vector<std::vector<double>> latencies(connectionCount);
        std::atomic<int> serverErrors{0}, networkErrors{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < connectionCount; ++t) {
            threads.emplace_back([&, t] {
                PinThisThread(0, others);
                const size_t instance = static_cast<size_t>(t) % servers.size();
                httplib::Client client("127.0.0.1", servers[instance]->Port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                client.set_decompress(false);
                client.set_read_timeout(30, 0);
                std::minstd_rand random(static_cast<unsigned>(t + 1));
                const std::string keyPrefix =
                    std::to_string(std::random_device{}()) + "-" + std::to_string(t) + "-";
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
                        // As the client sends every mine: with a key of its own
                        // (new in every phase, so no phase replays another's).
                        headers.emplace("Idempotency-Key", keyPrefix + std::to_string(sent));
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
        const double serverCores = (serverCpu() - serverBefore) / phaseSeconds;
        const double databaseCores =
            postmaster > 0 ? (DatabaseCpuSeconds(postmaster) - databaseBefore) / phaseSeconds : 0;
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
        std::vector<double> all;
        for (const auto& part : latencies)
            all.insert(all.end(), part.begin(), part.end());
        std::sort(all.begin(), all.end());
        PhaseResult result;
        result.requestsPerSecond = static_cast<double>(all.size()) / phaseSeconds;
        result.serverCores = serverCores;
        result.databaseCores = databaseCores;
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
    int others = 0;
    bool ready = false;
};

void Report(benchmark::State& state, const std::string& name, const PhaseResult& r) {
    state.counters[name + "_rps"] = r.requestsPerSecond;
    state.counters[name + "_server_cores"] = r.serverCores;
    state.counters[name + "_db_cores"] = r.databaseCores;
    state.counters[name + "_p50_ms"] = r.p50Ms;
    state.counters[name + "_p99_ms"] = r.p99Ms;
    state.counters[name + "_5xx"] = r.serverErrors;
    state.counters[name + "_net_errors"] = r.networkErrors;
    if (r.database.rolledBack >= 0)
        state.counters[name + "_rollbacks"] = static_cast<double>(r.database.rolledBack);
    if (r.database.settled >= 0)
        state.counters[name + "_settled_per_s"] = static_cast<double>(r.database.settled) / phaseSeconds;
}

void BM_ServerScaleOut(benchmark::State& state) {
    PostgresCluster* cluster = PostgresCluster::Shared();
    if (!cluster || !ServerProcess::BinaryExists()) {
        state.SkipWithError(cluster ? "no pixora-server binary" : PostgresCluster::WhyNot().c_str());
        return;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pixora-scale-out-" + std::to_string(getpid()));
    const std::filesystem::path settings = WriteSettings(dir, "server.toml", 60);
    const std::filesystem::path settling = WriteSettings(dir, "settling.toml", 2);
    for (auto _ : state) {
        struct Case {
            std::string name;
            std::string database;
            int instances;
            int cores;
            const std::filesystem::path& settings;
        };
        const Case cases[] = {{"sqlite_one", (dir / "one.db").string(), 1, 0, settings},
                              {"pg_one", cluster->NewDatabase(), 1, 0, settings},
                              {"pg_two", cluster->NewDatabase(), 2, 0, settings},
                              {"pinned_pg_one", cluster->NewDatabase(), 1, pinnedCores, settings},
                              {"pinned_pg_two", cluster->NewDatabase(), 2, pinnedCores, settings},
                              {"settling_pg_one", cluster->NewDatabase(), 1, pinnedCores, settling},
                              {"settling_pg_two", cluster->NewDatabase(), 2, pinnedCores, settling}};
        constexpr size_t caseCount = std::size(cases);
        PhaseResult results[caseCount];
        for (size_t c = 0; c < caseCount; ++c) {
            const bool postgres = cases[c].database.starts_with("postgresql://");
            {
                Phase phase(cases[c].database, cases[c].instances, cases[c].cores, cases[c].settings,
                            postgres ? cluster->ServerPid() : 0);
                std::vector<Player> players(playerCount);
                if (!phase.Ready() || !phase.Register(players, "p" + std::to_string(c) + "x")) {
                    state.SkipWithError(
                        ("servers of " + cases[c].name + " did not start or register").c_str());
                    return;
                }
                results[c] = phase.Run(players, postgres ? cluster->ServerPid() : 0);
            }
            // The stopped servers' backends report their counts as they end.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (postgres)
                results[c].database = CountsOf(cases[c].database);
            Report(state, cases[c].name, results[c]);
        }
        state.counters["ratio_two_over_one"] = results[2].requestsPerSecond / results[1].requestsPerSecond;
        state.counters["ratio_pg_over_sqlite"] = results[1].requestsPerSecond / results[0].requestsPerSecond;
        state.counters["pinned_ratio_two_over_one"] =
            results[4].requestsPerSecond / results[3].requestsPerSecond;
        state.counters["settling_ratio_two_over_one"] =
            results[6].requestsPerSecond / results[5].requestsPerSecond;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_ServerScaleOut)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Settlements on one map: 3,000 players each mine one cell of map 1 (2 s
// minings), and once every mining has ended each player sends one request
// as the client does (a sync, or the rewards its counters come from), on 64
// kept-alive connections with the client's Accept-Encoding, spread over the
// instances. Each request settles what is due to its player (and a sync the
// map's backlog too), so this is the rate at which the instances settle
// minings of different cells of one map: settlements per second from the
// first request to the last answer, and the requests' p99.
// Arguments: instances (1 or 2), request (0 sync, 1 rewards).
void BM_ServerSettlementsOnOneMap(benchmark::State& state) {
    PostgresCluster* cluster = PostgresCluster::Shared();
    if (!cluster || !ServerProcess::BinaryExists()) {
        state.SkipWithError(cluster ? "no pixora-server binary" : PostgresCluster::WhyNot().c_str());
        return;
    }
    constexpr int players = 3000;
    const int instances = static_cast<int>(state.range(0));
    const bool sync = state.range(1) == 0;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pixora-settlements-" + std::to_string(getpid()));
    const std::filesystem::path settings = WriteSettings(dir, "settling.toml", 2);
    for (auto _ : state) {
        const std::string database = cluster->NewDatabase();
        Phase phase(database, instances, 0, settings, cluster->ServerPid());
        std::vector<Player> all(players);
        if (!phase.Ready() || !phase.Register(all, "settler")) {
            state.SkipWithError("servers did not start or register");
            break;
        }
        // Player i mines cell i (the map's edge rows left out), through its instance.
        auto onConnections = [&](auto&& request) {
            std::vector<std::thread> threads;
            for (int t = 0; t < connectionCount; ++t)
                threads.emplace_back([&, t] {
                    const size_t instance = static_cast<size_t>(t) % static_cast<size_t>(instances);
                    httplib::Client client("127.0.0.1", phase.Port(instance));
                    client.set_keep_alive(true);
                    client.set_tcp_nodelay(true);
                    client.set_decompress(false);
                    client.set_read_timeout(60, 0);
                    for (size_t i = instance + static_cast<size_t>(instances) *
                                                   (static_cast<size_t>(t) / static_cast<size_t>(instances));
                         i < all.size(); i += connectionCount)
                        request(client, i);
                });
            for (std::thread& thread : threads)
                thread.join();
        };
        onConnections([&](httplib::Client& client, size_t i) {
            const Player& p = all[i];
            httplib::Headers headers{{"Authorization", "Bearer " + p.token},
                                     {"Accept-Encoding", clientEncodings},
                                     {"Idempotency-Key", "mine-" + std::to_string(p.id)}};
            client.Post("/mine_pixel", headers,
                        R"({"user_id":)" + std::to_string(p.id) + R"(,"map_id":1,"x":)" +
                            std::to_string(1 + i / 98) + R"(,"y":)" + std::to_string(1 + i % 98) + "}",
                        "application/json");
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        std::vector<std::vector<double>> latencies(static_cast<size_t>(connectionCount));
        std::atomic<int> failed{0};
        const auto started = SteadyClock::now();
        onConnections([&](httplib::Client& client, size_t i) {
            const Player& p = all[i];
            httplib::Headers headers{{"Authorization", "Bearer " + p.token},
                                     {"Accept-Encoding", clientEncodings}};
            const auto start = SteadyClock::now();
            auto res = sync ? client.Post("/sync", headers,
                                          R"({"map_id":1,"map_x":)" + std::to_string(1 + i / 98) +
                                              R"(,"map_y":)" + std::to_string(1 + i % 98) + "}",
                                          "application/json")
                            : client.Post("/rewards", headers, R"({"user_id":)" + std::to_string(p.id) + "}",
                                          "application/json");
            if (!res || res->status != 200)
                ++failed;
            latencies[i % static_cast<size_t>(connectionCount)].push_back(
                std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
        });
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
        const DatabaseCounts counts = CountsOf(database);
        std::vector<double> merged;
        for (const auto& part : latencies)
            merged.insert(merged.end(), part.begin(), part.end());
        std::sort(merged.begin(), merged.end());
        state.counters["settled"] = static_cast<double>(counts.settled);
        state.counters["settled_per_s"] = static_cast<double>(counts.settled) / seconds;
        state.counters["p99_ms"] = merged.empty() ? 0 : merged[merged.size() * 99 / 100];
        state.counters["failed"] = failed.load();
        state.counters["rollbacks"] = static_cast<double>(counts.rolledBack);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_ServerSettlementsOnOneMap)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
} // namespace pixora
