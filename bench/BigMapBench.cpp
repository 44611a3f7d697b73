// Big maps and big crowds on one pixora-server process (SQLite), driven as
// the client drives it: kept-alive connections with the client's
// Accept-Encoding, each player mining a pixel, then asking for the map's
// mined pixels (as the client does after every mine), then syncing.
//
// BM_ServerMinesOnABigMap: the same load on a fresh 100 x 100 map and on a
// fresh 1000 x 1000 map, side by side in one run: mines/s, p99 of mines,
// server CPU per mine (all of the phase's CPU over its mines), bytes the
// server wrote per mine (/proc wchar: log, database and checkpoints), and
// the largest write-ahead log seen. Minings last 2 s, so they end and are
// settled within the phase.
//
// BM_ServerSyncAfterACrowdLeft: 200 paced players syncing on map 1 on a
// fresh server, then again after 10,000 other players synced once on
// another map and went quiet: server CPU per sync and p99, and the ratio.
//
// BM_ServerAnalyticsFlood: 200 paced players syncing, alone and while 32
// connections flood the analytics route (no sign-in) with 200-event
// batches: the players' p99, the batches taken and refused, and the largest
// write-ahead log seen.
//
// PIXORA_BIN=DIR runs DIR/pixora-server (an older build, for "before").
#include "bench/ServerSettings.h"
#include "tests/support/CpuPinning.h"
#include "tests/support/ServerProcess.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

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
#include <vector>

namespace pixora {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* clientEncodings = "deflate, gzip, br, zstd";
constexpr int minerCount = 1000;
constexpr int connectionCount = 64;
constexpr int minerConnections = 128;
constexpr double miningSeconds = 2.0;
constexpr double minePhaseSeconds = 5.0;

double CpuSecondsOf(int pid) {
    const std::vector<std::string> fields = ProcessStat(pid);
    if (fields.size() < 13)
        return 0;
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Bytes the process handed to write calls so far.
double WrittenBytesOf(int pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    double value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

std::string Field(const std::string& body, const std::string& key) {
    const std::string marker = "\"" + key + "\":";
    size_t at = body.find(marker);
    if (at == std::string::npos)
        return {};
    at += marker.size();
    if (body[at] == '"')
        return body.substr(at + 1, body.find('"', at + 1) - at - 1);
    return body.substr(at, body.find_first_of(",}", at) - at);
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<size_t>(share * static_cast<double>(values.size())))];
}

struct Player {
    std::string token;
    int id = 0;
};

// One server on a database of its own, with the shipped settings but for
// fast password hashing, short minings and jams enough for the whole phase.
class BigMapServer {
public:
    BigMapServer() {
        const std::filesystem::path dir = process.DataDir();
        bench::WriteServerSettings(
            dir, "server.toml",
            {{"fast_hashing = false", "fast_hashing = true"},
             {"mining_seconds = 60", "mining_seconds = " + std::to_string(static_cast<int>(miningSeconds))},
             {"max_jams = 8", "max_jams = 1000"},
             {"start_jams = 8", "start_jams = 1000"},
             // The bench registers its players from one address.
             {"registrations_per_address = 10", "registrations_per_address = 0"},
             {"registrations_per_second = 20", "registrations_per_second = 0"}});
        ready = process.AddUser("builder", "password1", "builder@example.com", true) &&
                process.Start({"--config", (dir / "server.toml").string(), "--host", "127.0.0.1", "--port",
                               "0", "--db", process.DatabasePath()});
        if (ready)
            devToken = Field(
                Client()
                    .Post("/login", R"({"credential":"builder","password":"password1"})", "application/json")
                    ->body,
                "token");
    }

    bool Ready() const { return ready && !devToken.empty(); }
    int Pid() const { return process.Pid(); }
    std::string WalPath() { return process.DatabasePath() + "-wal"; }

    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", process.Port());
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        client.set_decompress(false);
        client.set_read_timeout(60, 0);
        return client;
    }

    // A new map of side x side cells; its id (from the list of maps), 0 when
    // refused.
    int CreateMap(int side) {
        const httplib::Headers headers{{"Authorization", "Bearer " + devToken}};
        const std::string name = "Bench" + std::to_string(side) + "n" + std::to_string(++made);
        auto res = Client().Post("/map/create", headers,
                                 R"({"name":")" + name + R"(","x_size":)" + std::to_string(side) +
                                     R"(,"y_size":)" + std::to_string(side) + R"(,"users":1})",
                                 "application/json");
        if (!res || res->status != 200)
            return 0;
        auto list = Client().Post("/maps", headers, R"({"status":"true"})", "application/json");
        if (!list)
            return 0;
        const size_t at = list->body.find("\"name\":\"" + name + "\"");
        if (at == std::string::npos)
            return 0;
        // The map's record holds its id after its name.
        return std::atoi(Field(list->body.substr(at), "id").c_str());
    }

    // `count` new players named tag + number, registered over 16 connections.
    std::vector<Player> Register(const std::string& tag, int count) {
        std::vector<Player> players(static_cast<size_t>(count));
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t)
            threads.emplace_back([&, t] {
                httplib::Client client = Client();
                for (int i = t; i < count; i += 16) {
                    const std::string name = tag + std::to_string(i);
                    auto res = client.Post("/register",
                                           R"({"username":")" + name + R"(","email":")" + name +
                                               R"(@example.com","password":"password1"})",
                                           "application/json");
                    if (res && res->status == 200)
                        players[static_cast<size_t>(i)] = {Field(res->body, "token"),
                                                           std::atoi(Field(res->body, "id").c_str())};
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        return players;
    }

private:
    ServerProcess process;
    bool ready = false;
    std::string devToken;
    int made = 0;
};

// A started server, or none (with the benchmark marked as failed).
std::unique_ptr<BigMapServer> Started(benchmark::State& state) {
    auto server = std::make_unique<BigMapServer>();
    if (server->Ready())
        return server;
    state.SkipWithError("the server did not start");
    return nullptr;
}

// The largest size the write-ahead log reaches while it runs.
class WalWatch {
public:
    explicit WalWatch(std::string path) : path(std::move(path)) {
        thread = std::thread([this] {
            while (!stop.load()) {
                std::error_code error;
                const auto size = std::filesystem::file_size(this->path, error);
                if (!error)
                    largest = std::max<double>(largest.load(), static_cast<double>(size));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~WalWatch() {
        stop = true;
        thread.join();
    }
    double LargestMb() const { return largest.load() / (1024.0 * 1024.0); }

private:
    std::string path;
    std::atomic<bool> stop{false};
    std::atomic<double> largest{0};
    std::thread thread;
};

struct Requests {
    std::vector<double> latencyMs;
    int64_t ok = 0;
    int64_t refused = 0; // 4xx
    int64_t failed = 0;  // 5xx and network errors
};

void Count(Requests& into, const httplib::Result& res, SteadyClock::time_point start) {
    into.latencyMs.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
    if (!res || res->status >= 500)
        ++into.failed;
    else if (res->status >= 400)
        ++into.refused;
    else
        ++into.ok;
}

void Merge(Requests& into, const Requests& part) {
    into.latencyMs.insert(into.latencyMs.end(), part.latencyMs.begin(), part.latencyMs.end());
    into.ok += part.ok;
    into.refused += part.refused;
    into.failed += part.failed;
}

struct MinePhase {
    Requests mines, pixels, syncs;
    double seconds = 0;
    double cpuSeconds = 0;
    double writtenBytes = 0;
    double walMb = 0;
};

// Every player in turn: a mine on a cell of its own (cells are dealt out so
// that no two players reach for one), the map's mined pixels, a sync. A
// player mines one pixel at a time: its next mine waits until the last one
// has ended, so the phase tops out at players / mining seconds mines a
// second (BM_ServerMinesOnABigMap/miners:N), and the server's answers decide
// how close it gets.
MinePhase MineOn(BigMapServer& server, const std::vector<Player>& players, int mapId, int side) {
    MinePhase phase;
    std::vector<MinePhase> parts(minerConnections);
    std::atomic<bool> stop{false};
    const double cpuBefore = CpuSecondsOf(server.Pid());
    const double writtenBefore = WrittenBytesOf(server.Pid());
    WalWatch wal(server.WalPath());
    const auto start = SteadyClock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < minerConnections; ++t)
        threads.emplace_back([&, t] {
            httplib::Client client = server.Client();
            std::minstd_rand random(static_cast<unsigned>(t + 7));
            const size_t own = players.size() / minerConnections;
            std::vector<SteadyClock::time_point> free(own, start);
            MinePhase& mine = parts[static_cast<size_t>(t)];
            const int64_t cells = static_cast<int64_t>(side) * side;
            int64_t next = t;
            for (size_t turn = 0; !stop.load(std::memory_order_relaxed); ++turn) {
                const size_t slot = turn % own;
                const Player& player = players[static_cast<size_t>(t) + minerConnections * slot];
                std::this_thread::sleep_until(free[slot]);
                if (stop.load(std::memory_order_relaxed))
                    break;
                free[slot] = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                      std::chrono::duration<double>(miningSeconds));
                const httplib::Headers headers{{"Authorization", "Bearer " + player.token},
                                               {"Accept-Encoding", clientEncodings}};
                // A cell of this connection's share, spread over the map.
                const int64_t cell = (next * 7919) % cells;
                next += minerConnections;
                const int x = static_cast<int>(cell / side), y = static_cast<int>(cell % side);
                auto at = SteadyClock::now();
                Count(mine.mines,
                      client.Post("/mine_pixel", headers,
                                  R"({"user_id":)" + std::to_string(player.id) + R"(,"map_id":)" +
                                      std::to_string(mapId) + R"(,"x":)" + std::to_string(x) + R"(,"y":)" +
                                      std::to_string(y) + "}",
                                  "application/json"),
                      at);
                at = SteadyClock::now();
                Count(mine.pixels,
                      client.Post("/mined_pixels", headers, R"({"map_id":)" + std::to_string(mapId) + "}",
                                  "application/json"),
                      at);
                at = SteadyClock::now();
                Count(mine.syncs,
                      client.Post("/sync", headers,
                                  R"({"map_id":)" + std::to_string(mapId) + R"(,"map_x":)" +
                                      std::to_string(1 + x % (side - 1)) + R"(,"map_y":)" +
                                      std::to_string(1 + static_cast<int>(random() % (side - 1))) + "}",
                                  "application/json"),
                      at);
            }
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(minePhaseSeconds));
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    phase.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    phase.cpuSeconds = CpuSecondsOf(server.Pid()) - cpuBefore;
    phase.writtenBytes = WrittenBytesOf(server.Pid()) - writtenBefore;
    phase.walMb = wal.LargestMb();
    for (const MinePhase& part : parts) {
        Merge(phase.mines, part.mines);
        Merge(phase.pixels, part.pixels);
        Merge(phase.syncs, part.syncs);
    }
    return phase;
}

void ReportMines(benchmark::State& state, const std::string& name, const MinePhase& phase) {
    const double mines = static_cast<double>(std::max<int64_t>(1, phase.mines.ok));
    state.counters[name + "_mines_per_s"] = phase.mines.ok / phase.seconds;
    state.counters[name + "_mine_p99_ms"] = Percentile(phase.mines.latencyMs, 0.99);
    state.counters[name + "_pixels_p99_ms"] = Percentile(phase.pixels.latencyMs, 0.99);
    state.counters[name + "_sync_p99_ms"] = Percentile(phase.syncs.latencyMs, 0.99);
    state.counters[name + "_cpu_ms_per_mine"] = phase.cpuSeconds * 1000 / mines;
    state.counters[name + "_written_kb_per_mine"] = phase.writtenBytes / 1024 / mines;
    state.counters[name + "_wal_max_mb"] = phase.walMb;
    state.counters[name + "_refused"] = static_cast<double>(phase.mines.refused);
    state.counters[name + "_5xx"] =
        static_cast<double>(phase.mines.failed + phase.pixels.failed + phase.syncs.failed);
}

void BM_ServerMinesOnABigMap(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<BigMapServer> started = Started(state);
        if (!started)
            return;
        BigMapServer& server = *started;
        const std::vector<Player> players = server.Register("Miner", static_cast<int>(state.range(0)));
        const int small = server.CreateMap(100);
        const int big = server.CreateMap(1000);
        if (!small || !big) {
            state.SkipWithError("the maps were not made");
            return;
        }
        const MinePhase smallPhase = MineOn(server, players, small, 100);
        const MinePhase bigPhase = MineOn(server, players, big, 1000);
        state.SetIterationTime(smallPhase.seconds + bigPhase.seconds);
        ReportMines(state, "small", smallPhase);
        ReportMines(state, "big", bigPhase);
        state.counters["cpu_per_mine_big_over_small"] =
            state.counters["big_cpu_ms_per_mine"] / state.counters["small_cpu_ms_per_mine"];
    }
}
// miners: 1,000 cap the phase at 500 mines a second; 5,000 at 2,500 (the
// 100 x 100 map then runs out of soil and refuses part of them).
BENCHMARK(BM_ServerMinesOnABigMap)
    ->ArgName("miners")
    ->Arg(minerCount)
    ->Arg(5 * minerCount)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Each of `players` syncs once every `period` seconds for `seconds`, spread
// over the period; the syncs' latencies and the server CPU per sync.
struct SyncPhase {
    Requests syncs;
    double cpuMsPerSync = 0;
    double walMb = 0;
};

SyncPhase PacedSyncs(BigMapServer& server, const std::vector<Player>& players, int mapId, double seconds,
                     double period) {
    SyncPhase phase;
    std::vector<Requests> parts(connectionCount);
    const double cpuBefore = CpuSecondsOf(server.Pid());
    WalWatch wal(server.WalPath());
    const auto start = SteadyClock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < connectionCount; ++t)
        threads.emplace_back([&, t] {
            httplib::Client client = server.Client();
            for (int64_t n = 0;; ++n) {
                // The players of this connection in turn, each once a period.
                const size_t own =
                    (players.size() + connectionCount - 1 - static_cast<size_t>(t)) / connectionCount;
                if (own == 0)
                    return;
                const size_t p = static_cast<size_t>(t) + connectionCount * (static_cast<size_t>(n) % own);
                const auto due =
                    start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(
                                period * (static_cast<double>(n) / static_cast<double>(own)) +
                                period * t / connectionCount / static_cast<double>(own)));
                if (due - start > std::chrono::duration<double>(seconds))
                    return;
                std::this_thread::sleep_until(due);
                const Player& player = players[p];
                const auto at = SteadyClock::now();
                Count(parts[static_cast<size_t>(t)],
                      client.Post(
                          "/sync",
                          {{"Authorization", "Bearer " + player.token}, {"Accept-Encoding", clientEncodings}},
                          R"({"map_id":)" + std::to_string(mapId) + R"(,"map_x":)" +
                              std::to_string(1 + player.id % 98) + R"(,"map_y":)" +
                              std::to_string(1 + static_cast<int>(n % 98)) + "}",
                          "application/json"),
                      at);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const Requests& part : parts)
        Merge(phase.syncs, part);
    phase.cpuMsPerSync = (CpuSecondsOf(server.Pid()) - cpuBefore) * 1000 /
                         static_cast<double>(std::max<int64_t>(1, phase.syncs.ok + phase.syncs.refused));
    phase.walMb = wal.LargestMb();
    return phase;
}

void ReportSyncs(benchmark::State& state, const std::string& name, const SyncPhase& phase) {
    state.counters[name + "_cpu_ms_per_sync"] = phase.cpuMsPerSync;
    state.counters[name + "_p99_ms"] = Percentile(phase.syncs.latencyMs, 0.99);
    state.counters[name + "_5xx"] = static_cast<double>(phase.syncs.failed);
}

void BM_ServerSyncAfterACrowdLeft(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<BigMapServer> started = Started(state);
        if (!started)
            return;
        BigMapServer& server = *started;
        const std::vector<Player> paced = server.Register("Paced", 200);
        const std::vector<Player> crowd = server.Register("Crowd", 10000);
        const SyncPhase fresh = PacedSyncs(server, paced, 1, 6, 0.5);
        // The crowd syncs once each on map 2, then goes quiet.
        PacedSyncs(server, crowd, 2, 3, 3);
        const SyncPhase after = PacedSyncs(server, paced, 1, 6, 0.5);
        state.SetIterationTime(12);
        ReportSyncs(state, "fresh", fresh);
        ReportSyncs(state, "after_crowd", after);
        state.counters["cpu_after_over_fresh"] = after.cpuMsPerSync / fresh.cpuMsPerSync;
    }
}
BENCHMARK(BM_ServerSyncAfterACrowdLeft)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_ServerAnalyticsFlood(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<BigMapServer> started = Started(state);
        if (!started)
            return;
        BigMapServer& server = *started;
        const std::vector<Player> paced = server.Register("Paced", 200);
        const SyncPhase quiet = PacedSyncs(server, paced, 1, 6, 0.5);
        std::string batch = R"({"events":[)";
        for (int i = 0; i < 200; ++i)
            batch +=
                std::string(i ? "," : "") +
                R"({"kind":"ad","user_id":"flood","action":"shown","ad_type":"interstitial","placement":"JoinMap"})";
        batch += "]}";
        std::atomic<bool> stop{false};
        std::vector<Requests> flood(32);
        std::vector<std::thread> flooders;
        for (size_t t = 0; t < flood.size(); ++t)
            flooders.emplace_back([&, t] {
                httplib::Client client = server.Client();
                while (!stop.load())
                    Count(flood[t], client.Post("/analytics", batch, "application/json"), SteadyClock::now());
            });
        const SyncPhase flooded = PacedSyncs(server, paced, 1, 6, 0.5);
        stop = true;
        for (std::thread& thread : flooders)
            thread.join();
        Requests all;
        for (const Requests& part : flood)
            Merge(all, part);
        state.SetIterationTime(12);
        ReportSyncs(state, "quiet", quiet);
        ReportSyncs(state, "flooded", flooded);
        state.counters["flood_batches_taken"] = static_cast<double>(all.ok);
        state.counters["flood_batches_refused"] = static_cast<double>(all.refused);
        state.counters["flooded_wal_max_mb"] = flooded.walMb;
    }
}
BENCHMARK(BM_ServerAnalyticsFlood)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
} // namespace pixora
