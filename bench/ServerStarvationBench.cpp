// Sign-in and registration bursts beside play: 2,000 players syncing every
// 3 s (as the game does) and a health check every 20 ms on each of 8
// connections, alone and beside 16 and 64 clients that register one account
// after another (an argon2id hash each, about 90 ms and 64 MiB). Sync and
// health latency p50 and p99 of each phase, side by side in one run; the
// registration limits are off, so every registration hashes.
#include "bench/LoadClient.h"
#include "bench/LoadServer.h"
#include "protocol/records/RecordJson.h"
#include "server/http/ApiServer.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace pixora::bench {
namespace {

constexpr int healthConnections = 8;
constexpr double healthPeriod = 0.02;
constexpr double syncPeriod = 3.0;

// Registration n of client c in the phase, a name no other request used.
const std::string& RegistrationOf(int phase, int c, int64_t n) {
    thread_local std::string request;
    const std::string name = "R" + std::to_string(getpid() % 10000) + "p" + std::to_string(phase) + "c" +
                             std::to_string(c) + "n" + std::to_string(n);
    request = Request("POST", EndpointTable::Defaults().PathOf(Endpoint::Register), "",
                      R"({"username":")" + name + R"(","password":"password1","email":")" + name +
                          R"(@bench.test"})",
                      clientAccept);
    return request;
}

void Report(benchmark::State& state, const std::string& name, const LoadResult& r) {
    state.counters[name + "_p50_ms"] = r.Percentile(0.50) / 1000;
    state.counters[name + "_p99_ms"] = r.Percentile(0.99) / 1000;
    state.counters[name + "_answers"] = static_cast<double>(r.answers);
    state.counters[name + "_failures"] = static_cast<double>(r.failures);
    state.counters[name + "_unanswered"] = static_cast<double>(r.unanswered);
}

void BM_ServerSyncBesideRegistrations(benchmark::State& state) {
    LoadWorld& world = LoadWorld::Get();
    const double seconds = 2 * PhaseSeconds();
    for (auto _ : state) {
        ServerUnderTest server("[accounts]\nregistrations_per_address = 0\nregistrations_per_second = 0\n");
        LoadClient players(server.Port(), playerCount, loadThreads);
        LoadClient checks(server.Port(), healthConnections, 1);
        if (players.Connected() != playerCount || checks.Connected() != healthConnections)
            state.SkipWithError("not every connection was made");
        std::vector<std::string> syncs;
        for (int c = 0; c < playerCount; ++c)
            syncs.push_back(Request("POST", world.endpoints.PathOf(Endpoint::Sync),
                                    world.tokens[static_cast<size_t>(c)],
                                    R"({"map_id":1,"map_x":)" + std::to_string(1 + c % 98) + R"(,"map_y":)" +
                                        std::to_string(1 + (c / 98) % 90) + "}",
                                    clientAccept));
        const std::string health = Request("GET", server::ApiServer::healthPath, "", "", clientAccept);
        auto sync = [&](int c, int64_t) -> const std::string& { return syncs[static_cast<size_t>(c)]; };
        auto check = [&](int, int64_t) -> const std::string& { return health; };
        players.Run(sync, syncPeriod); // every player stands on the map once
        double elapsed = 0;
        int phase = 0;
        for (int registering : {0, 16, 64}) {
            LoadResult synced, checked, registered;
            std::unique_ptr<LoadClient> registrars;
            std::thread burst;
            if (registering > 0) {
                registrars = std::make_unique<LoadClient>(server.Port(), registering, 2);
                burst = std::thread([&, phase] {
                    registered = registrars->Run(
                        [phase](int c, int64_t n) -> const std::string& {
                            return RegistrationOf(phase, c, n);
                        },
                        seconds);
                });
            }
            std::thread checking([&] { checked = checks.Run(check, seconds, healthPeriod); });
            synced = players.Run(sync, seconds, syncPeriod);
            checking.join();
            if (burst.joinable())
                burst.join();
            elapsed += synced.seconds;
            const std::string name = "reg" + std::to_string(registering);
            Report(state, name + "_sync", synced);
            Report(state, name + "_health", checked);
            state.counters[name + "_registered_per_s"] = registered.Rate();
            state.counters[name + "_registration_failures"] = static_cast<double>(registered.failures);
            state.counters[name + "_registration_p50_ms"] = registered.Percentile(0.5) / 1000;
            ++phase;
        }
        state.SetIterationTime(elapsed);
        state.counters["rss_peak_mb"] = server.MemoryMb("VmHWM");
    }
}
BENCHMARK(BM_ServerSyncBesideRegistrations)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
} // namespace pixora::bench
