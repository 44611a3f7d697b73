// The frame in which a sync answer arrives on a built 1000 x 1000 map, as
// the client's main thread lives it: the transport's pass (the last bytes
// taken from the socket and decoded from the server's zstd pieces), the
// answer read into its record, the hub applying it (the avatars of 200 or
// 1000 other players rebuilt, the texts, the log line) and the frame drawn.
// Then the frames of the next 1.8 s, in which the renew loop looks at the map
// string. The answers are the real server's bytes as its HTTP layer codes
// them for the client's Accept-Encoding, side by side in one run:
// - unchanged: the server leaves the map string out (the client holds it)
//   and lists no player (nobody moved since the list the client holds);
// - changing: every other answer carries another version of the string;
// - whole: every answer carries the same whole string (a server without
//   versions, the client before them).
#include "avatars/CharacterControl.h"
#include "bench/BenchScene.h"
#include "bench/BigMapAnswers.h"
#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/http/HttpTransport.h"
#include "engine/sdl/SdlContext.h"
#include "engine/sdl/SoftwareFrame.h"
#include "map/WebSystem.h"
#include "protocol/EndpointConfig.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncData.h"
#include "scenes/AvatarSceneBuilder.h"
#include "scenes/MapSceneBuilder.h"
#include "scenes/MapViewBuilder.h"
#include "scenes/SceneServices.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "sdk/ads/HouseAds.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/push/PushNotifications.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/ScriptedServer.h"
#include "ui/UiUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace pixora {
namespace {

using Clock = std::chrono::steady_clock;
using bench::BigMapAnswers;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

EndpointConfig Endpoints(const std::string& serverUrl) {
    EndpointConfig endpoints = EndpointConfig::Defaults();
    endpoints.apiData.serverURL = serverUrl;
    endpoints.paths = EndpointPaths::Defaults(serverUrl);
    return endpoints;
}

// The map part of the game scene with the avatars, polling its transport once
// a frame as the game does, against a scripted server that answers with the
// real server's bytes.
struct SyncWorld {
    ScriptedServer server;
    bench::BenchScene scene{Endpoints(server.BaseUrl())};
    HeadlessWorld& world = scene.world;
    HttpTransport& transport = scene.transport;
    SceneServices& services = scene.services;
    WebSystem* web = nullptr;
    int hook = 0;
    Clock::duration pollTime{};

    SoftwareFrame frame;

    explicit SyncWorld(const BigMapAnswers& answers) {
        server.SetKeepAlive(true);
        server.Script("/mined_pixels", {ScriptedServer::Json(200, R"({"pixels":[]})")});
        server.Script("/rewards", {ScriptedServer::Json(200, R"({"jam":8,"fruit":10})")});
        hook = world.GetEngine().AddFrameHook(FramePhase::Http, [this] {
            auto t0 = Clock::now();
            transport.Poll();
            pollTime = Clock::now() - t0;
        });
        world.EncryptedPrefs().SetInt("MapTutorialPassed", 1);
        world.LoadScene("GameScene", [this](Scene& scene) {
            GameObject& root = scene.Root();
            web = GameObject::Create("WebSystem", &root)->AddComponent<WebSystem>();
            GameObject* mapArea = UiFactory::Place(root, "MapArea", {0, 176, 540, 784});
            UiUtils* ui = SharedUi::Build(root, services, false, 0.0f);
            MapSceneBuilder::Build(*mapArea, *ui, services, *web);
            MapViewBuilder::Build(*mapArea, services, *web);
            AvatarSceneBuilder::Build(*mapArea, services);
        });
        web->mapId = 2;
        web->random.Seed(1);
        // The grid of the map the answers describe.
        SyncData first;
        RecordJson::Read(answers.syncText, first);
        web->loadedMap.mapId = web->mapId;
        web->loadedMap.mapX_size = BigMapAnswers::side;
        web->loadedMap.mapY_size = BigMapAnswers::side;
        web->loadedMap.mapData = first.map_data;
        web->InstantiateMapBlocks();
        world.StepFrames(2);
    }
    ~SyncWorld() {
        world.GetEngine().RemoveFrameHook(hook);
        world.GetEngine().Scenes().UnloadAll();
        world.GetEngine().FreeDestroyed();
    }

    void Answer(const BigMapAnswers::Wire& wire) {
        ScriptedServer::Answer answer = ScriptedServer::Json(200, wire.body);
        for (const auto& [name, value] : wire.headers)
            if (name != "Content-Type" && name != "Content-Length")
                answer.headers.emplace_back(name, value);
        server.Script("/sync", {answer});
    }

    // Steps frames, the hub's loops running, until the sync loop's next
    // answer is applied (the loop sends one every 3 s of game time).
    struct Window {
        double answerFrameMs = 0; // the frame that applied the answer
        double answerHttpMs = 0;  // its HTTP pass: transport, reading, applying
        double transferMs = 0;    // the HTTP passes of the frames before it, summed
        // Frames without a request under way: the renew loop's steps fall
        // among them.
        double longestQuietMs = 0;
        std::vector<double> quietMs;
    };
    Window UntilNextAnswer() {
        Window window;
        const int64_t before = web->syncAnswers;
        while (true) {
            const bool idle = transport.Pending() == 0;
            auto t0 = Clock::now();
            world.StepFrames(1);
            frame.Render(world.Root(), world.GetEngine().GetClock().Time());
            double frameMs = Ms(Clock::now() - t0);
            if (web->syncAnswers != before) {
                window.answerFrameMs = frameMs;
                window.answerHttpMs = Ms(pollTime);
                return window;
            }
            window.transferMs += Ms(pollTime);
            if (idle && transport.Pending() == 0) {
                window.longestQuietMs = std::max(window.longestQuietMs, frameMs);
                window.quietMs.push_back(frameMs);
            }
        }
    }
};

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Args: the players on the map; 0 unchanged (the string left out), 1
// changing (every other answer another version), 2 whole (the same whole
// string every time, no versions).
void BM_SyncAnswerFrame(benchmark::State& state) {
    SdlContext sdl(false);
    const int players = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    const BigMapAnswers& answers = BigMapAnswers::Get(players);
    BigMapAnswers::Wire whole = answers.syncWire;
    // Without versions: the same answer as a server before them sends it.
    if (mode == 2) {
        whole.body = answers.syncZstd;
        whole.headers = {{"Content-Encoding", "zstd"}};
    }
    SyncWorld sync(answers);
    sync.Answer(whole);
    sync.UntilNextAnswer();
    double frameMs = 0, httpMs = 0, transferMs = 0, longestMs = 0, medianMs = 0;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const BigMapAnswers::Wire& next = mode == 0   ? answers.unchangedWire
                                          : mode == 1 ? (flip ? answers.changedWire : answers.syncWire)
                                                      : whole;
        sync.Answer(next);
        SyncWorld::Window window = sync.UntilNextAnswer();
        state.SetIterationTime(window.answerFrameMs / 1e3);
        frameMs += window.answerFrameMs;
        httpMs += window.answerHttpMs;
        transferMs += window.transferMs;
        longestMs += window.longestQuietMs;
        medianMs += Median(window.quietMs);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["answer_frame_ms"] = frameMs / n;
    state.counters["answer_http_ms"] = httpMs / n;
    state.counters["transfer_http_ms"] = transferMs / n;
    // The longest frame without a request under way (a renew step) next to
    // the median one.
    state.counters["longest_quiet_frame_ms"] = longestMs / n;
    state.counters["median_quiet_frame_ms"] = medianMs / n;
    const BigMapAnswers::Wire& sent = mode == 0   ? answers.unchangedWire
                                      : mode == 1 ? answers.changedWire
                                                  : whole;
    state.counters["wire_bytes"] = static_cast<double>(sent.body.size());
    state.counters["wire_bytes_vs_whole"] =
        static_cast<double>(sent.body.size()) / static_cast<double>(answers.syncZstd.size());
    const char* names[] = {"unchanged map, string left out", "every other answer changes the string",
                           "the same whole string every time"};
    state.SetLabel(std::to_string(players) + " players, " + names[mode]);
}
BENCHMARK(BM_SyncAnswerFrame)
    ->ArgsProduct({{200, 1000}, {0, 1, 2}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pixora
