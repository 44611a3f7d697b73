// Clients that ask and never read: 1,000 connections each ask for the
// 1000 x 1000 map (one request, or 8 pipelined) and then read nothing. The
// server's peak RSS with the client's Accept-Encoding and with none (the
// whole 2 MB map string per answer), each phase on a fresh server (a cold
// heap), and whether a player's sync is still answered meanwhile.
#include "bench/LoadClient.h"
#include "bench/LoadServer.h"

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace pixora::bench {
namespace {

constexpr int quietClients = 1000;

int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// range(0): 1 = the client's Accept-Encoding, 0 = none; range(1): requests
// pipelined on each connection.
void BM_ServerWithClientsThatDoNotRead(benchmark::State& state) {
    LoadWorld& world = LoadWorld::Get();
    const bool compressed = state.range(0) != 0;
    const int pipelined = static_cast<int>(state.range(1));
    for (auto _ : state) {
        ServerUnderTest server;
        std::string ask;
        for (int i = 0; i < pipelined; ++i)
            ask += Request("POST", world.endpoints.PathOf(Endpoint::Map), world.tokens[0],
                           R"({"map_id":)" + std::to_string(world.bigMapId) + "}",
                           compressed ? clientAccept : nullptr);
        const auto start = std::chrono::steady_clock::now();
        std::vector<int> quiet;
        for (int i = 0; i < quietClients; ++i) {
            int fd = Connect(server.Port());
            if (fd < 0)
                break;
            ::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
            quiet.push_back(fd);
        }
        // A player syncing every 100 ms while they wait, up to past the
        // write timeout (5 s) that cuts the quiet ones off.
        LoadClient player(server.Port(), 1, 1);
        const std::string sync = Request("POST", world.endpoints.PathOf(Endpoint::Sync), world.tokens[1],
                                         R"({"map_id":1,"map_x":3,"map_y":4})", clientAccept);
        LoadResult synced = player.Run([&](int, int64_t) -> const std::string& { return sync; }, 8, 0.1);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["connected"] = static_cast<double>(quiet.size());
        state.counters["rss_peak_mb"] = server.MemoryMb("VmHWM");
        state.counters["rss_after_mb"] = server.MemoryMb("VmRSS");
        state.counters["sync_answers"] = static_cast<double>(synced.answers);
        state.counters["sync_p50_ms"] = synced.Percentile(0.5) / 1000;
        state.counters["sync_p99_ms"] = synced.Percentile(0.99) / 1000;
        state.counters["sync_unanswered"] = static_cast<double>(synced.unanswered + synced.failures);
        for (int fd : quiet)
            ::close(fd);
    }
}
BENCHMARK(BM_ServerWithClientsThatDoNotRead)
    ->ArgNames({"accept_encoding", "pipelined"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({0, 8})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
} // namespace pixora::bench
