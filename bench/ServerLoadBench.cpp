// The game server as players load it: pixora-server runs as its own
// process (its cores are its own), and this process drives kept-alive
// connections that send what the game client sends, Accept-Encoding
// included. Each benchmark starts a fresh server on a database made once
// (2,000 players, the first maps and a 1000 x 1000 map) and measures, side
// by side in one run, a trivial handler and the sync: requests/s, p50 and
// p99, server CPU per answer (from /proc) and body bytes per answer.
//
// PIXORA_BIN=dir runs dir/pixora-server instead of the build's (to compare
// with an older server); PIXORA_BENCH_THREADS sets the server's threads
// (default 8) and PIXORA_BENCH_SECONDS a phase's length (default 3).
#include "bench/BenchGame.h"
#include "bench/LoadClient.h"
#include "bench/LoadServer.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncDataBody.h"
#include "server/game/Game.h"
#include "server/http/ApiServer.h"
#include "server/http/EndpointTable.h"
#include "server/store/Store.h"
#include "tests/support/ServerProcess.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pixora::server {
namespace {

using bench::clientAccept;
using bench::EnvNumber;
using bench::LoadClient;
using bench::LoadResult;
using bench::loadThreads;
using bench::LoadWorld;
using bench::PhaseSeconds;
using bench::playerCount;
using bench::Request;
using bench::ServerUnderTest;

// Sync requests per player: four cells of a short walk on the map.
std::vector<std::string> SyncRequests(int mapId, int players, const char* accept) {
    LoadWorld& world = LoadWorld::Get();
    std::vector<std::string> out;
    for (int c = 0; c < players; ++c)
        for (int step = 0; step < 4; ++step) {
            SyncDataBody body;
            body.map_id = mapId;
            body.map_x = 1 + c % 98;
            body.map_y = 1 + (c / 98) % 90 + step;
            out.push_back(Request("POST", world.endpoints.PathOf(Endpoint::Sync),
                                  world.tokens[static_cast<size_t>(c)], RecordJson::Write(body), accept));
        }
    return out;
}

struct Phase {
    LoadResult result;
    double cpuUsPerAnswer = 0;
};

Phase Measure(ServerUnderTest& server, LoadClient& client, const LoadClient::RequestOf& request,
              double seconds, double period = 0) {
    double cpuBefore = server.CpuSeconds();
    Phase phase;
    phase.result = client.Run(request, seconds, period);
    double answers = static_cast<double>(std::max<int64_t>(1, phase.result.answers + phase.result.failures));
    phase.cpuUsPerAnswer = (server.CpuSeconds() - cpuBefore) * 1e6 / answers;
    return phase;
}

void Report(benchmark::State& state, const std::string& name, const Phase& phase) {
    const LoadResult& r = phase.result;
    state.counters[name + "_rps"] = r.Rate();
    state.counters[name + "_p50_ms"] = r.Percentile(0.50) / 1000;
    state.counters[name + "_p99_ms"] = r.Percentile(0.99) / 1000;
    state.counters[name + "_cpu_us"] = phase.cpuUsPerAnswer;
    state.counters[name + "_bytes"] =
        static_cast<double>(r.bodyBytes) / static_cast<double>(std::max<int64_t>(1, r.answers + r.failures));
    state.counters[name + "_failures"] = static_cast<double>(r.failures);
    state.counters[name + "_unanswered"] = static_cast<double>(r.unanswered);
}

// The body size of an answer as it is without compression.
double RawBytes(int port, const std::string& identityRequest) {
    LoadClient one(port, 1, 1);
    LoadResult r = one.Run([&](int, int64_t) -> const std::string& { return identityRequest; }, 0.2);
    return static_cast<double>(r.bodyBytes) / static_cast<double>(std::max<int64_t>(1, r.answers));
}

std::string IdentitySync(int mapId) {
    LoadWorld& world = LoadWorld::Get();
    return Request("POST", world.endpoints.PathOf(Endpoint::Sync), world.tokens[0],
                   R"({"map_id":)" + std::to_string(mapId) + R"(,"map_x":1,"map_y":1})", nullptr);
}

// range(0): connections (one player each). Phases on the 100 x 100 map:
// trivial handler, standing sync (a read), moving sync (a step every 8th
// sync, a write), walking sync (a step every sync); ratios are sync over
// trivial requests/s.
void BM_ServerSyncUnderLoad(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ServerUnderTest server;
        LoadClient client(server.Port(), connections, loadThreads);
        if (client.Connected() != connections)
            state.SkipWithError("not every connection was made");
        const std::string health = Request("GET", ApiServer::healthPath, "", "", clientAccept);
        std::vector<std::string> syncs = SyncRequests(1, connections, clientAccept);
        auto trivial = [&](int, int64_t) -> const std::string& { return health; };
        auto standing = [&](int c, int64_t) -> const std::string& {
            return syncs[static_cast<size_t>(c) * 4];
        };
        auto stepping = [&](int every) {
            return [&syncs, every](int c, int64_t n) -> const std::string& {
                return syncs[static_cast<size_t>(c) * 4 + static_cast<size_t>((n / every) % 4)];
            };
        };
        Measure(server, client, standing, 0.5); // every player stands on the map once
        Phase base = Measure(server, client, trivial, PhaseSeconds());
        Phase stand = Measure(server, client, standing, PhaseSeconds());
        Phase move = Measure(server, client, stepping(8), PhaseSeconds());
        Phase walk = Measure(server, client, stepping(1), PhaseSeconds());
        state.SetIterationTime(base.result.seconds + stand.result.seconds + move.result.seconds +
                               walk.result.seconds);
        Report(state, "trivial", base);
        Report(state, "standing", stand);
        Report(state, "moving", move);
        Report(state, "walking", walk);
        state.counters["ratio_standing"] = stand.result.Rate() / base.result.Rate();
        state.counters["ratio_moving"] = move.result.Rate() / base.result.Rate();
        state.counters["ratio_walking"] = walk.result.Rate() / base.result.Rate();
        state.counters["raw_bytes"] = RawBytes(server.Port(), IdentitySync(1));
    }
}
BENCHMARK(BM_ServerSyncUnderLoad)
    ->ArgName("connections")
    ->Arg(32)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The 1000 x 1000 map next to the 100 x 100 one, 32 connections standing:
// server CPU per answer and bytes on the wire against the raw answer.
void BM_ServerSyncOnAMillionCells(benchmark::State& state) {
    constexpr int connections = 32;
    LoadWorld& world = LoadWorld::Get();
    for (auto _ : state) {
        ServerUnderTest server;
        LoadClient client(server.Port(), connections, loadThreads);
        std::vector<std::string> small = SyncRequests(1, connections, clientAccept);
        std::vector<std::string> big = SyncRequests(world.bigMapId, connections, clientAccept);
        auto on = [](const std::vector<std::string>& list) {
            return [&list](int c, int64_t) -> const std::string& { return list[static_cast<size_t>(c) * 4]; };
        };
        Measure(server, client, on(small), 0.5);
        Measure(server, client, on(big), 0.5);
        Phase smallPhase = Measure(server, client, on(small), PhaseSeconds());
        Phase bigPhase = Measure(server, client, on(big), PhaseSeconds());
        state.SetIterationTime(smallPhase.result.seconds + bigPhase.result.seconds);
        Report(state, "small", smallPhase);
        Report(state, "big", bigPhase);
        state.counters["cpu_big_over_small"] = bigPhase.cpuUsPerAnswer / smallPhase.cpuUsPerAnswer;
        double raw = RawBytes(server.Port(), IdentitySync(world.bigMapId));
        state.counters["big_raw_bytes"] = raw;
        state.counters["big_wire_share"] = state.counters["big_bytes"] / raw;
        state.counters["rss_peak_mb"] = server.MemoryMb("VmHWM");
    }
}
BENCHMARK(BM_ServerSyncOnAMillionCells)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// 2,000 players, each on its own kept-alive connection syncing every 3 s
// while walking, as the game does; range(0) = 0: the 100 x 100 map, 1: the
// 1000 x 1000 one. Latency of every sync and the server's peak memory.
void BM_ServerPlayersSyncingEvery3s(benchmark::State& state) {
    LoadWorld& world = LoadWorld::Get();
    int mapId = state.range(0) ? world.bigMapId : 1;
    for (auto _ : state) {
        ServerUnderTest server;
        LoadClient client(server.Port(), playerCount, loadThreads);
        if (client.Connected() != playerCount)
            state.SkipWithError("not every connection was made");
        std::vector<std::string> syncs = SyncRequests(mapId, playerCount, clientAccept);
        auto walking = [&](int c, int64_t n) -> const std::string& {
            return syncs[static_cast<size_t>(c) * 4 + static_cast<size_t>(n % 4)];
        };
        Phase phase = Measure(server, client, walking, 4 * PhaseSeconds(), 3.0);
        state.SetIterationTime(phase.result.seconds);
        Report(state, "sync", phase);
        state.counters["sync_max_ms"] =
            phase.result.latenciesUs.empty()
                ? 0
                : *std::max_element(phase.result.latenciesUs.begin(), phase.result.latenciesUs.end()) / 1000;
        state.counters["rss_peak_mb"] = server.MemoryMb("VmHWM");
    }
}
BENCHMARK(BM_ServerPlayersSyncingEvery3s)
    ->ArgName("big_map")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// range(0) idle kept-alive connections (each answered once, then quiet)
// held while 32 others load the server: the idle ones cost memory, not
// threads, and do not slow the others.
void BM_ServerWithIdleConnections(benchmark::State& state) {
    constexpr int connections = 32;
    const int idle = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ServerUnderTest server;
        const std::string health = Request("GET", ApiServer::healthPath, "", "", clientAccept);
        auto trivial = [&](int, int64_t) -> const std::string& { return health; };
        LoadClient quiet(server.Port(), idle, loadThreads);
        LoadResult once = quiet.Run(trivial, 0);
        std::vector<std::string> syncs = SyncRequests(1, connections, clientAccept);
        LoadClient client(server.Port(), connections, loadThreads);
        auto standing = [&](int c, int64_t) -> const std::string& {
            return syncs[static_cast<size_t>(c) * 4];
        };
        Measure(server, client, standing, 0.5);
        Phase stand = Measure(server, client, standing, PhaseSeconds());
        state.SetIterationTime(stand.result.seconds);
        state.counters["idle_connected"] = quiet.Connected();
        state.counters["idle_answered"] = static_cast<double>(once.answers);
        Report(state, "standing", stand);
        state.counters["rss_mb"] = server.MemoryMb("VmRSS");
    }
}
BENCHMARK(BM_ServerWithIdleConnections)
    ->ArgName("idle")
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
} // namespace pixora::server
