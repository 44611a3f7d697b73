// A mined-pixels answer of a 1000 x 1000 map with a history (100,000 or
// 300,000 settled pixels), from the socket to the cells, as the client's main
// thread lives it at 60 frames a second: the real server in process (its
// HTTP layer and zstd coding) answers the client's real request layer and
// transport with the client's Accept-Encoding; the hub reads the answer as it
// arrives and spreads it over the built grid. Side by side in one run:
// - whole: the answer kept whole and read in the frame it completes, then
//   applied (how the client read it before it streamed);
// - streamed: the answer read in slices of each frame into compact records;
// - since: the next fetch, asking for what changed since the version held.
// Reported: the longest frame while each answer was under way, the time to
// the applied answer, the bytes on the wire and the process's peak RSS
// during each (the peak is reset before each phase).
#include "bench/BenchGame.h"
#include "bench/BenchScene.h"
#include "bench/ProcessStatus.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "map/MinedPixelsReader.h"
#include "map/WebSystem.h"
#include "protocol/EndpointConfig.h"
#include "protocol/EndpointTable.h"
#include "protocol/records/MinedPixelsBody.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/MinedPixelsSinceBody.h"
#include "scenes/MapSceneBuilder.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "server/store/StoreSession.h"
#include "tests/support/ServerProcess.h"
#include "ui/UiUtils.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace pixora {
namespace {

using Steady = std::chrono::steady_clock;
constexpr int side = 1000;

double Ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The peak RSS from now on (Linux resets it on "5").
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The real server as its own process (so the peak RSS measured is the
// client's) on a database with a big map whose history holds `pixels`
// settled pixels of another player, in random cells.
struct HistoryServer {
    ServerProcess process;
    int mapId = 0;
    int playerId = 0;
    std::string token;

    explicit HistoryServer(int pixels) {
        {
            bench::BenchGame game(process.DatabasePath(), 21);
            mapId = game.CreateBigMap(side);
            auto ann = game.game.accounts.Register("Ann", "password1", "ann@example.com").Value();
            token = ann.token;
            playerId = ann.player.id;
            int miner = game.game.accounts.Register("Bob", "password1", "bob@example.com").Value().player.id;
            std::vector<int> rules;
            server::Outcome<server::MapService::MapView> map = game.game.maps.FullMap(mapId);
            if (!map.Ok())
                throw std::runtime_error("the big map cannot be read");
            const server::MapService::MapView& view = map.Value();
            for (const server::RewardRule& rule : view.map.rewards)
                rules.push_back(rule.id);
            std::vector<int> cells(side * side);
            for (int i = 0; i < side * side; ++i)
                cells[static_cast<size_t>(i)] = i;
            std::shuffle(cells.begin(), cells.end(), std::mt19937(3));
            double longAgo = game.game.Now() - 86400;
            game.store.Write([&](server::StoreSession& s) {
                for (int i = 0; i < pixels; ++i) {
                    server::Mining m;
                    m.mapId = mapId;
                    m.x = cells[static_cast<size_t>(i)] / side;
                    m.y = cells[static_cast<size_t>(i)] % side;
                    m.userId = i % 50 == 0 ? playerId : miner;
                    m.startsAt = longAgo + i * 0.01;
                    m.endsAt = m.startsAt + 60;
                    m.id = s.pixels.Insert(m);
                    m.settled = true;
                    m.rewardRuleId = rules[static_cast<size_t>(i) % rules.size()];
                    m.quantity = 1 + i % 3;
                    s.pixels.Update(m);
                }
                return 0;
            });
        }
        if (!process.StartFresh())
            throw std::runtime_error("the server did not start: " + process.ReadyLine());
    }
    std::string Url() const { return process.Url(); }

    // Body bytes on the wire for a mined-pixels request, with the client's
    // Accept-Encoding (libcurl's whole list), and the answer's text.
    double WireBytes(const std::string& body, std::string* text = nullptr) const {
        CURL* easy = curl_easy_init();
        std::string url = Url() + "mined_pixels";
        curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        std::string sink;
        curl_easy_setopt(
            easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
                static_cast<std::string*>(user)->append(data, size * count);
                return size * count;
            });
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
        curl_easy_perform(easy);
        if (text)
            *text = std::move(sink);
        curl_off_t bytes = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &bytes);
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
        return static_cast<double>(bytes);
    }
};

EndpointConfig Endpoints(const std::string& serverUrl) {
    EndpointConfig endpoints = EndpointConfig::Defaults();
    endpoints.apiData.serverURL = serverUrl;
    endpoints.paths = EndpointPaths::Defaults(serverUrl);
    return endpoints;
}

// The map part of the game scene with the grid of the big map built, its
// loops stopped, polling its transport once a frame.
struct ClientWorld {
    bench::BenchScene scene;
    HeadlessWorld& world = scene.world;
    WebSystem* web = nullptr;
    int hook = 0;

    ClientWorld(const HistoryServer& server) : scene(Endpoints(server.Url())) {
        scene.requests.Headers().Set("Authorization", "Bearer " + server.token);
        hook = world.GetEngine().AddFrameHook(FramePhase::Http, [this] { scene.transport.Poll(); });
        world.EncryptedPrefs().SetInt("MapTutorialPassed", 1);
        world.LoadScene("GameScene", [this](Scene& s) {
            GameObject& root = s.Root();
            web = GameObject::Create("WebSystem", &root)->AddComponent<WebSystem>();
            GameObject* mapArea = UiFactory::Place(root, "MapArea", {0, 176, 540, 784});
            UiUtils* ui = SharedUi::Build(root, scene.services, false, 0.0f);
            MapSceneBuilder::Build(*mapArea, *ui, scene.services, *web);
        });
        web->userId = server.playerId;
        web->mapId = server.mapId;
        web->loadedMap.mapId = server.mapId;
        web->loadedMap.mapX_size = side;
        web->loadedMap.mapY_size = side;
        std::string cells;
        cells.reserve(2 * side * side);
        for (int i = 0; i < side * side; ++i)
            cells += i == 0 ? "1" : "|1";
        web->loadedMap.mapData = std::move(cells);
        web->InstantiateMapBlocks();
        web->StopLoops();
        Settle();
    }
    ~ClientWorld() {
        world.GetEngine().RemoveFrameHook(hook);
        world.GetEngine().Scenes().UnloadAll();
        world.GetEngine().FreeDestroyed();
    }
    // Frames until nothing is under way.
    void Settle() {
        while (scene.transport.Pending() > 0 || web->SpreadingMinedPixels())
            Frame();
    }
    // One frame at 60 a second: its work, then the rest of its 16.7 ms.
    double Frame() {
        auto start = Steady::now();
        world.StepFrames(1);
        double ms = Ms(Steady::now() - start);
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        return ms;
    }

    struct Fetch {
        double longestMs = 0;
        double totalMs = 0;
        int frames = 0;
        double peakKiB = 0;
    };
    // Frames from sending until done() holds.
    Fetch Run(const std::function<void()>& send, const std::function<bool()>& done) {
        ResetPeak();
        Fetch fetch;
        auto start = Steady::now();
        send();
        while (!done()) {
            fetch.longestMs = std::max(fetch.longestMs, Frame());
            ++fetch.frames;
        }
        fetch.totalMs = Ms(Steady::now() - start);
        fetch.peakKiB = static_cast<double>(StatusKiB("VmHWM"));
        return fetch;
    }
    // The answer kept whole, read in its frame and applied as every record.
    Fetch Whole() {
        bool applied = false;
        return Run(
            [&] {
                auto options = EndpointTable::Options(14, scene.endpoints);
                options->Body(MinedPixelsBody{web->mapId});
                scene.requests.Post<MinedPixelsOnMap>(std::move(*options), web->AliveToken(),
                                                      [&](std::shared_ptr<MinedPixelsOnMap> answer) {
                                                          web->minedPixels = std::move(answer->pixels);
                                                          web->UpdateMinedPixelsUI();
                                                          applied = true;
                                                      });
            },
            [&] { return applied; });
    }
    Fetch Streamed() {
        int64_t before = web->minedAnswers;
        return Run([&] { web->GetMinedPixels(); }, [&] { return web->minedAnswers != before; });
    }
};

void BM_ApplyMinedPixels(benchmark::State& state) {
    const int pixels = static_cast<int>(state.range(0));
    HistoryServer server(pixels);
    ClientWorld client(server);
    ClientWorld::Fetch whole, streamed, since;
    for (auto _ : state) {
        // The streamed answer first, on the heap the build left.
        client.web->ForgetVersions();
        streamed = client.Streamed();
        since = client.Streamed();
        whole = client.Whole();
        state.SetIterationTime(streamed.totalMs / 1e3);
    }
    std::string text;
    double full = server.WireBytes(RecordJson::Write(MinedPixelsBody{server.mapId}), &text);
    auto first = MinedPixelsReader::Read(text, server.playerId);
    double again =
        first ? server.WireBytes(RecordJson::Write(MinedPixelsSinceBody{server.mapId, first->version})) : 0;
    state.counters["whole_longest_frame_ms"] = whole.longestMs;
    state.counters["whole_total_ms"] = whole.totalMs;
    state.counters["whole_peak_rss_MiB"] = whole.peakKiB / 1024;
    state.counters["streamed_longest_frame_ms"] = streamed.longestMs;
    state.counters["streamed_total_ms"] = streamed.totalMs;
    state.counters["streamed_frames"] = streamed.frames;
    state.counters["streamed_peak_rss_MiB"] = streamed.peakKiB / 1024;
    state.counters["longest_frame_ratio"] = streamed.longestMs / whole.longestMs;
    state.counters["since_longest_frame_ms"] = since.longestMs;
    state.counters["since_total_ms"] = since.totalMs;
    state.counters["wire_bytes_full"] = full;
    state.counters["wire_bytes_since"] = again;
    state.counters["wire_bytes_ratio"] = again / full;
    state.counters["cells_with_records"] = static_cast<double>(client.web->minedTally.Mined());
    state.SetLabel(std::to_string(pixels) + " mined pixels on 1000 x 1000, the real server and transport");
}
BENCHMARK(BM_ApplyMinedPixels)
    ->Arg(100000)
    ->Arg(300000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pixora
