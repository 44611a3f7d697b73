// Live map streams under load, on a real pixora-server with the players of
// the load world (2,000 on map 1), the client's headers on every request and
// stream, each phase on a fresh server (a cold heap):
// - steps: every player holds a stream and steps (a sync to the next row)
//   every 2 s; reported is the time from a step's request being sent to its
//   event being read from the streams of every tenth player (p50, p99);
// - CPU: server CPU seconds per player-minute of 3 s syncs alone (each
//   moving a step, full answers, as a client without streams), against 3 s
//   syncs that name the map version they hold (the unchanged map left out)
//   with every player's stream open and fed each step of the others; the
//   ratio of the two;
// - many streams: 10,000 streams open on one instance (five per player):
//   the server's RSS, and a sign-in's time before and while they are open.
#include "bench/LoadClient.h"
#include "bench/LoadServer.h"
#include "bench/StreamReaders.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pixora::bench {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int rows = 100;
constexpr int readerThreads = 4;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
        .count();
}

double PhaseLength(double least) {
    return std::max(least, EnvNumber("PIXORA_BENCH_LIVE_SECONDS", least));
}

// The sync a player sends as its n-th: the player moves to the next row.
std::string StepRequest(const LoadWorld& world, int player, int64_t n, const std::string& version) {
    std::string body =
        "{\"map_id\":1,\"map_x\":" + std::to_string(n % rows) + ",\"map_y\":" + std::to_string(player % rows);
    if (!version.empty())
        body += ",\"map_version\":\"" + version + "\"";
    return Request("POST", world.endpoints.PathOf(Endpoint::Sync), world.tokens[static_cast<size_t>(player)],
                   body + "}", clientAccept);
}

// The version of map 1's string, from one sync.
std::string MapVersion(int port, const LoadWorld& world) {
    httplib::Client client("127.0.0.1", port);
    auto res =
        client.Post(world.endpoints.PathOf(Endpoint::Sync), {{"Authorization", "Bearer " + world.tokens[0]}},
                    R"({"map_id":1,"map_x":0,"map_y":0})", "application/json");
    if (!res)
        return {};
    const size_t at = res->body.find("\"map_version\":\"");
    if (at == std::string::npos)
        return {};
    const size_t from = at + 15;
    return res->body.substr(from, res->body.find('"', from) - from);
}

// Milliseconds of one sign-in (the slowest of three).
double SignInMs(int port, const LoadWorld& world) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    double slowest = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = SteadyClock::now();
        auto res = client.Post(world.endpoints.PathOf(Endpoint::Login),
                               R"({"credential":"Loader1","password":"password1"})", "application/json");
        const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        slowest = std::max(slowest, res && res->status == 200 ? ms : 1e9);
    }
    return slowest;
}

// Players' requests, built for each player and step: a player's strings live
// on while its connection sends them.
struct StepRequests {
    StepRequests(const LoadWorld& world, std::string version)
        : world(world), version(std::move(version)), last(world.tokens.size()) {}
    const std::string& operator()(int c, int64_t n) {
        return last[static_cast<size_t>(c)] = StepRequest(world, c, n, version);
    }
    const LoadWorld& world;
    std::string version;
    std::vector<std::string> last;
};

void BM_LiveMapStepToApplied(benchmark::State& state) {
    LoadWorld& world = LoadWorld::Get();
    const int players = playerCount;
    for (auto _ : state) {
        ServerUnderTest server;
        // When each player's step to each row was sent; an event names the
        // player and the row.
        std::vector<std::atomic<int64_t>> sentAt(static_cast<size_t>(players) * rows);
        std::vector<int> playerOf(
            static_cast<size_t>(*std::max_element(world.userIds.begin(), world.userIds.end())) + 1, -1);
        for (int i = 0; i < players; ++i)
            playerOf[static_cast<size_t>(world.userIds[static_cast<size_t>(i)])] = i;
        std::mutex latencyLock;
        std::vector<double> latenciesUs;
        latenciesUs.reserve(4 << 20);
        StreamReaders streams(
            server.Port(), world.endpoints.PathOf(Endpoint::MapEvents), world.tokens, players, readerThreads,
            10, [&](int userId, int x) {
                const int player = userId > 0 && static_cast<size_t>(userId) < playerOf.size()
                                       ? playerOf[static_cast<size_t>(userId)]
                                       : -1;
                if (player < 0 || x < 0 || x >= rows)
                    return;
                const int64_t sent =
                    sentAt[static_cast<size_t>(player) * rows + static_cast<size_t>(x)].load();
                if (sent == 0)
                    return;
                std::lock_guard guard(latencyLock);
                latenciesUs.push_back(static_cast<double>(NowNs() - sent) / 1e3);
            });
        if (!streams.WaitOpen(players, 60))
            state.SkipWithError("not every stream opened");
        LoadClient steppers(server.Port(), players, loadThreads);
        StepRequests requests(world, {});
        const double seconds = PhaseLength(10);
        LoadResult stepped = steppers.Run(
            [&](int c, int64_t n) -> const std::string& {
                sentAt[static_cast<size_t>(c) * rows + static_cast<size_t>(n % rows)] = NowNs();
                return requests(c, n);
            },
            seconds, 2.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        LoadResult seen;
        {
            std::lock_guard guard(latencyLock);
            seen.latenciesUs = latenciesUs;
        }
        auto percentile = [&](double share) { return seen.Percentile(share) / 1000; };
        state.SetIterationTime(seconds);
        state.counters["streams_open"] = streams.Open();
        state.counters["streams_ended"] = streams.Ended();
        state.counters["steps"] = static_cast<double>(stepped.answers);
        state.counters["step_failures"] = static_cast<double>(stepped.failures + stepped.unanswered);
        state.counters["events_timed"] = static_cast<double>(seen.latenciesUs.size());
        state.counters["events_expected"] = static_cast<double>(stepped.answers) * (players / 10);
        state.counters["applied_p50_ms"] = percentile(0.5);
        state.counters["applied_p99_ms"] = percentile(0.99);
        state.counters["sync_p99_ms"] = stepped.Percentile(0.99) / 1000;
        state.counters["stream_mb"] = static_cast<double>(streams.Bytes()) / 1e6;
    }
}
BENCHMARK(BM_LiveMapStepToApplied)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// One phase of 3 s syncs; with streams, every player holds one and the syncs
// name the map version. Server CPU seconds per player-minute.
double CpuPerPlayerMinute(bool withStreams, benchmark::State& state, const char* prefix) {
    LoadWorld& world = LoadWorld::Get();
    ServerUnderTest server;
    std::unique_ptr<StreamReaders> streams;
    std::string version;
    if (withStreams) {
        version = MapVersion(server.Port(), world);
        streams = std::make_unique<StreamReaders>(server.Port(), world.endpoints.PathOf(Endpoint::MapEvents),
                                                  world.tokens, playerCount, readerThreads, 0, nullptr);
        if (!streams->WaitOpen(playerCount, 60))
            state.SkipWithError("not every stream opened");
    }
    LoadClient players(server.Port(), playerCount, loadThreads);
    StepRequests requests(world, version);
    const double seconds = PhaseLength(12);
    const double before = server.CpuSeconds();
    LoadResult synced =
        players.Run([&](int c, int64_t n) -> const std::string& { return requests(c, n); }, seconds, 3.0);
    const double cpu = server.CpuSeconds() - before;
    const double perPlayerMinute = cpu / (playerCount * seconds / 60);
    const std::string p(prefix);
    state.counters[p + "_syncs"] = static_cast<double>(synced.answers);
    state.counters[p + "_failures"] = static_cast<double>(synced.failures + synced.unanswered);
    state.counters[p + "_sync_p99_ms"] = synced.Percentile(0.99) / 1000;
    state.counters[p + "_cpu_s_per_player_min"] = perPlayerMinute;
    state.counters[p + "_rss_peak_mb"] = server.MemoryMb("VmHWM");
    if (streams) {
        state.counters[p + "_streams_ended"] = streams->Ended();
        state.counters[p + "_stream_mb"] = static_cast<double>(streams->Bytes()) / 1e6;
    }
    return perPlayerMinute;
}

void BM_LiveMapServerCpu(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const double alone = CpuPerPlayerMinute(false, state, "syncs_alone");
        const double streamed = CpuPerPlayerMinute(true, state, "streams_on");
        state.counters["cpu_ratio"] = alone > 0 ? streamed / alone : 0;
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
    }
}
BENCHMARK(BM_LiveMapServerCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_LiveMapManyStreams(benchmark::State& state) {
    LoadWorld& world = LoadWorld::Get();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ServerUnderTest server;
        const auto start = SteadyClock::now();
        const double rssBefore = server.MemoryMb("VmRSS");
        const double signInBefore = SignInMs(server.Port(), world);
        StreamReaders streams(server.Port(), world.endpoints.PathOf(Endpoint::MapEvents), world.tokens, count,
                              readerThreads, 0, nullptr);
        const bool opened = streams.WaitOpen(count, 120);
        const double signInWith = SignInMs(server.Port(), world);
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
        if (!opened)
            state.SkipWithError("not every stream opened");
        state.counters["streams_open"] = streams.Open();
        state.counters["rss_before_mb"] = rssBefore;
        state.counters["rss_mb"] = server.MemoryMb("VmRSS");
        state.counters["rss_peak_mb"] = server.MemoryMb("VmHWM");
        state.counters["sign_in_before_ms"] = signInBefore;
        state.counters["sign_in_with_streams_ms"] = signInWith;
    }
}
BENCHMARK(BM_LiveMapManyStreams)
    ->ArgName("streams")
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
} // namespace pixora::bench
