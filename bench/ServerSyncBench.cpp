// The game server under load: 32 kept-alive clients on loopback hammer the
// sync endpoint (signed-in players on the 100 x 100 map, each answer about
// 23 KB), and in the same run the same clients hammer a trivial handler of
// the same server. Reported per phase: requests/s and latency; `ratio` =
// sync requests/s over trivial requests/s.
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncDataBody.h"
#include "server/game/Game.h"
#include "server/http/ApiServer.h"
#include "server/http/ContentCoding.h"
#include "server/http/EndpointTable.h"
#include "server/http/SyncAnswerWriter.h"
#include "server/store/Store.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pixora::server {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int clientCount = 32;
constexpr int requestsPerClient = 400; // per phase and iteration

// One server with clientCount signed-in players, for the whole program.
class LoadServer {
public:
    LoadServer() {
        dir = std::filesystem::temp_directory_path() / ("pixora-bench-server-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        settings.accounts.fastHashing = true;
        store = std::make_unique<Store>(StoreOptions{(dir / "server.db").string()});
        game = std::make_unique<Game>(
            *store, settings,
            [] {
                return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                    .count();
            },
            random);
        game->maps.SeedIfEmpty();
        std::string developer =
            game->accounts.Register("Builder", "password1", "builder@example.com", true).Value().token;
        bigMapId =
            game->maps.Create(game->accounts.Authenticate(developer).Value(), "Plains", 1000, 1000, 1000)
                .Value()
                .id;
        for (int i = 0; i < clientCount; ++i) {
            auto made = game->accounts.Register("Loader" + std::to_string(i), "password1",
                                                "loader" + std::to_string(i) + "@example.com");
            tokens.push_back(made.Value().token);
        }
        HttpSettings http;
        http.host = "127.0.0.1";
        http.port = 0;
        http.threads = 2 * clientCount;
        api = std::make_unique<ApiServer>(*game, endpoints, http);
        std::string error;
        if (!api->Bind(&error)) {
            std::fprintf(stderr, "bench server: %s\n", error.c_str());
            std::abort();
        }
        serving = std::thread([this] { api->Run(); });
    }
    ~LoadServer() {
        api->Stop();
        serving.join();
        api.reset();
        game.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    static LoadServer& Get() {
        static LoadServer server;
        return server;
    }

    int Port() const { return api->Port(); }
    const std::string& Token(int client) const { return tokens[static_cast<size_t>(client)]; }
    std::string SyncPath() const { return endpoints.PathOf(Endpoint::Sync); }
    Game& GetGame() { return *game; }
    int BigMapId() const { return bigMapId; }

private:
    std::filesystem::path dir;
    GameSettings settings;
    EndpointTable endpoints = EndpointTable::Defaults();
    SystemRandom random{11};
    std::unique_ptr<Store> store;
    std::unique_ptr<Game> game;
    std::unique_ptr<ApiServer> api;
    std::thread serving;
    std::vector<std::string> tokens;
    int bigMapId = 0;
};

// A lean kept-alive HTTP/1.1 client over one socket, so the benchmark
// measures the server more than the client: a request is sent whole, the
// answer read with a large buffer until its Content-Length is in.
class LoadConnection {
public:
    ~LoadConnection() {
        if (fd >= 0)
            ::close(fd);
    }
    bool Open(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // The answer's status, or 0 when the connection failed.
    int RoundTrip(std::string_view request) {
        for (size_t sent = 0; sent < request.size();) {
            ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return 0;
            sent += static_cast<size_t>(n);
        }
        size_t used = 0, headerEnd = std::string::npos, total = std::string::npos;
        while (total == std::string::npos || used < total) {
            if (used == buffer.size())
                buffer.resize(buffer.size() * 2);
            ssize_t n = ::recv(fd, buffer.data() + used, buffer.size() - used, 0);
            if (n <= 0)
                return 0;
            used += static_cast<size_t>(n);
            if (headerEnd == std::string::npos) {
                std::string_view head(buffer.data(), used);
                headerEnd = head.find("\r\n\r\n");
                if (headerEnd == std::string::npos)
                    continue;
                size_t length = head.find("Content-Length: ");
                if (length == std::string::npos || length > headerEnd)
                    return 0;
                total = headerEnd + 4 + std::strtoul(buffer.data() + length + 16, nullptr, 10);
            }
        }
        return std::atoi(buffer.data() + 9); // "HTTP/1.1 200"
    }

private:
    int fd = -1;
    std::vector<char> buffer = std::vector<char>(64 * 1024);
};

struct PhaseResult {
    double seconds = 0;
    int requests = 0;
    int failures = 0;
    std::vector<double> latencies; // microseconds
};

// Every client on its own thread and kept-alive connection, all starting
// together; `send` makes one request and tells whether it succeeded.
template <class Send> PhaseResult RunPhase(int port, Send send) {
    std::vector<std::vector<double>> latencies(clientCount);
    std::atomic<int> failures{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clientCount; ++c) {
        threads.emplace_back([&, c] {
            LoadConnection client;
            if (!client.Open(port))
                ++failures;
            latencies[static_cast<size_t>(c)].reserve(requestsPerClient);
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < requestsPerClient; ++i) {
                auto start = SteadyClock::now();
                bool ok = send(client, c, i);
                latencies[static_cast<size_t>(c)].push_back(
                    std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count());
                if (!ok)
                    ++failures;
            }
        });
    }
    while (ready.load() < clientCount)
        std::this_thread::yield();
    auto start = SteadyClock::now();
    go = true;
    for (std::thread& t : threads)
        t.join();
    PhaseResult result;
    result.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    result.requests = clientCount * requestsPerClient;
    result.failures = failures.load();
    for (auto& list : latencies)
        result.latencies.insert(result.latencies.end(), list.begin(), list.end());
    return result;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    size_t index =
        std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

// Whether a request got its 200; the first few failures are named.
bool Succeeded(int status, const char* what) {
    static std::atomic<int> shown{0};
    if (status == 200)
        return true;
    if (shown++ < 3)
        std::fprintf(stderr, "%s: %s\n", what, status ? std::to_string(status).c_str() : "no answer");
    return false;
}

void BM_ServerSyncUnderLoad(benchmark::State& state) {
    LoadServer& server = LoadServer::Get();
    const std::string syncPath = server.SyncPath();
    // Each client walks along its own row: a step every range(0)-th sync
    // (0 = the avatars stand still), and a step is a write; the other syncs
    // only read.
    const int stepEvery = static_cast<int>(state.range(0));
    std::vector<std::string> requests; // per client and step
    for (int c = 0; c < clientCount; ++c)
        for (int step = 0; step < 4; ++step) {
            SyncDataBody body;
            body.map_id = 1;
            body.map_x = 1 + c;
            body.map_y = 1 + step;
            std::string json = RecordJson::Write(body);
            requests.push_back("POST " + syncPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                               server.Token(c) + "\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(json.size()) + "\r\n\r\n" + json);
        }
    const std::string health =
        "GET " + std::string(ApiServer::healthPath) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    auto sync = [&](LoadConnection& client, int c, int i) {
        int step = stepEvery > 0 ? (i / stepEvery) % 4 : 0;
        return Succeeded(client.RoundTrip(requests[static_cast<size_t>(c * 4 + step)]), "sync");
    };
    auto trivial = [&](LoadConnection& client, int, int) {
        return Succeeded(client.RoundTrip(health), "trivial");
    };

    double syncRate = 0, trivialRate = 0, syncP99 = 0, trivialP99 = 0, syncP50 = 0;
    int failures = 0;
    for (auto _ : state) {
        PhaseResult base = RunPhase(server.Port(), trivial);
        PhaseResult loaded = RunPhase(server.Port(), sync);
        state.SetIterationTime(base.seconds + loaded.seconds);
        trivialRate += base.requests / base.seconds;
        syncRate += loaded.requests / loaded.seconds;
        trivialP99 = std::max(trivialP99, Percentile(base.latencies, 0.99));
        syncP99 = std::max(syncP99, Percentile(loaded.latencies, 0.99));
        syncP50 = std::max(syncP50, Percentile(loaded.latencies, 0.50));
        failures += base.failures + loaded.failures;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["sync_rps"] = syncRate / n;
    state.counters["trivial_rps"] = trivialRate / n;
    state.counters["ratio"] = (syncRate / n) / (trivialRate / n);
    state.counters["sync_p50_us"] = syncP50;
    state.counters["sync_p99_us"] = syncP99;
    state.counters["trivial_p99_us"] = trivialP99;
    state.counters["failures"] = failures;
}
BENCHMARK(BM_ServerSyncUnderLoad)
    ->ArgName("step_every")
    ->Arg(8)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One sync answer made in process, without HTTP: where the time of a sync
// goes besides the network.
void BM_SyncAnswerInProcess(benchmark::State& state) {
    LoadServer& server = LoadServer::Get();
    Game& game = server.GetGame();
    int userId = game.accounts.Authenticate(server.Token(0)).Value();
    // Everyone stands on the map, as in the load benchmark.
    for (int c = 0; c < clientCount; ++c)
        game.sync.Sync(game.accounts.Authenticate(server.Token(c)).Value(), 1, 1 + c, 1);
    bool moving = state.range(0) != 0;
    MapTextCache maps;
    SyncAnswerWriter answers(maps);
    size_t bytes = 0;
    int step = 0;
    for (auto _ : state) {
        auto view = game.sync.Sync(userId, 1, 1, moving ? 1 + (++step % 2) : 1);
        ApiResponse res;
        res.parts = answers.Write(view.Value());
        std::string wire = ContentCoding::Encode(ContentCoding::Kind::Zstd, res);
        bytes += wire.size();
        benchmark::DoNotOptimize(wire);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
// 0: the avatar stands (a read), 1: it steps every sync (a write).
BENCHMARK(BM_SyncAnswerInProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A standing sync on a map of a million cells (a 2 MB answer), next to the
// bare cost of copying its map string once.
void BM_SyncAnswerOnAMillionCells(benchmark::State& state) {
    LoadServer& server = LoadServer::Get();
    Game& game = server.GetGame();
    int mapId = server.BigMapId();
    int userId = game.accounts.Authenticate(server.Token(0)).Value();
    MapTextCache maps;
    SyncAnswerWriter answers(maps);
    size_t bytes = 0;
    for (auto _ : state) {
        auto view = game.sync.Sync(userId, mapId, 1, 1);
        ApiResponse res;
        res.parts = answers.Write(view.Value());
        std::string wire = ContentCoding::Encode(ContentCoding::Kind::Zstd, res);
        bytes += wire.size();
        benchmark::DoNotOptimize(wire);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SyncAnswerOnAMillionCells)->Unit(benchmark::kMicrosecond);

void BM_CopyAMillionCellMapString(benchmark::State& state) {
    std::string text(2 * 1000 * 1000 - 1, '1');
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CopyAMillionCellMapString)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pixora::server
