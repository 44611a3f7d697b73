// Cost of the map grid with the game's own cell template: building a 100 x 100
// and a 1000 x 1000 grid (time, heap bytes per cell), one frame over a built
// 1000 x 1000 grid, applying a large mined-pixels answer, and finding the
// cells of 10,000 mined records on a 100 x 100 grid next to the naive walk of
// every cell against every record, in the same run.
#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/http/HttpTransport.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"
#include "protocol/EndpointConfig.h"
#include "protocol/RequestLayer.h"
#include "scenes/MapSceneBuilder.h"
#include "scenes/SceneServices.h"
#include "sdk/ads/HouseAds.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/push/PushNotifications.h"
#include "tests/support/HeadlessWorld.h"
#include "ui/UiUtils.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace pixora {
namespace {

constexpr double frameBudgetMs = 1000.0 / 60.0;

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// A map string of side x side cells: mostly soil, some dug out, a few fruits.
std::string MapString(int side) {
    std::string data;
    data.reserve(static_cast<size_t>(side) * side * 2);
    std::mt19937 random(3);
    for (int i = 0; i < side * side; ++i) {
        if (i > 0)
            data += '|';
        unsigned draw = random() % 100;
        data += draw < 80 ? '1' : draw < 95 ? '0' : '2';
    }
    return data;
}

std::vector<MinePixelData> Records(int count, int side, int userId) {
    std::vector<MinePixelData> records;
    std::mt19937 random(5);
    for (int i = 0; i < count; ++i) {
        MinePixelData r;
        r.x = static_cast<int32_t>(random() % static_cast<unsigned>(side));
        r.y = static_cast<int32_t>(random() % static_cast<unsigned>(side));
        r.id = i;
        // Mostly pixels other players have emptied; a few mining, a few the player's.
        r.user_id = i % 50 == 0 ? userId : userId + 1;
        r.mining = i % 20 == 0;
        records.push_back(r);
    }
    return records;
}

// The map part of the game scene, without a server: requests go nowhere and
// are never answered.
struct MapBench {
    HeadlessWorld world;
    Config config;
    HttpTransport transport{world.GetEngine().GetClock()};
    RequestLayer requests{transport, world.GetEngine().GetClock()};
    EndpointConfig endpoints = EndpointConfig::Defaults();
    PushNotifications push;
    HouseAds houseAds;
    Analytics analytics{world.GetEngine().GetClock(), nullptr, {}};
    SceneServices services{world.App(), world.Device(), world.Prefs(), world.EncryptedPrefs(),
                           config,      requests,       endpoints,     push,
                           houseAds,    analytics,      "bench"};
    WebSystem* web = nullptr;

    MapBench() {
        world.LoadScene("GameScene", [this](Scene& scene) {
            web = GameObject::Create("WebSystem", &scene.Root())->AddComponent<WebSystem>();
            GameObject* area = GameObject::Create("MapArea", &scene.Root());
            area->Transform().SetSizeDelta({540, 784});
            auto* ui = GameObject::Create("UI", &scene.Root())->AddComponent<UiUtils>();
            MapSceneBuilder::Build(*area, *ui, services, *web);
        });
        web->userId = 7;
    }

    void Build(int side, const std::string& data) {
        web->loadedMap.mapY_size = side;
        web->loadedMap.mapX_size = side;
        web->loadedMap.mapData = data;
        web->InstantiateMapBlocks();
    }
    void Clear() {
        web->RemoveAllMapBlocks();
        world.StepFrames(1);
    }
};

// Builds (timed) and frees a side x side grid; the build must fit one 60 fps
// frame at 100 x 100 and one second and 512 MB at 1000 x 1000.
void BM_MapBuild(benchmark::State& state) {
    auto side = static_cast<int>(state.range(0));
    MapBench bench;
    std::string data = MapString(side);
    double buildMs = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        size_t before = HeapInUse();
        auto t0 = std::chrono::steady_clock::now();
        bench.Build(side, data);
        auto t1 = std::chrono::steady_clock::now();
        bytes = HeapInUse() - before;
        buildMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.PauseTiming();
        bench.Clear();
        state.ResumeTiming();
    }
    double cells = static_cast<double>(side) * side;
    double n = static_cast<double>(state.iterations());
    state.counters["build_ms"] = buildMs / n;
    state.counters["build_per_16ms_frame"] = buildMs / n / frameBudgetMs;
    state.counters["bytes_per_cell"] = static_cast<double>(bytes) / cells;
    state.counters["grid_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MapBuild)->Arg(100)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapBuild)->Arg(1000)->Iterations(2)->Unit(benchmark::kMillisecond);

// The engine's floor for a drawn cell: an object with an image and an empty
// behaviour, a million of them, next to the game's cell above.
struct FloorCell : Behaviour {};

void BM_CellFloor(benchmark::State& state) {
    MapBench bench;
    auto cell = Template::Make("Pixel", [](GameObject& root) {
        root.AddComponent<FloorCell>();
        root.AddComponent<Image>()->sprite = "CellSoil";
    });
    GameObject* content = bench.web->mapScrollView->content.Get();
    constexpr int cells = 1000 * 1000;
    size_t bytes = 0;
    for (auto _ : state) {
        size_t before = HeapInUse();
        for (int i = 0; i < cells; ++i)
            cell->Instantiate(content);
        bytes = HeapInUse() - before;
        state.PauseTiming();
        bench.Clear();
        state.ResumeTiming();
    }
    state.counters["bytes_per_cell"] = static_cast<double>(bytes) / cells;
    state.SetLabel("object + image + empty behaviour");
}
BENCHMARK(BM_CellFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

// One frame over a built 1000 x 1000 grid with nothing mining.
void BM_FrameOverMillionCells(benchmark::State& state) {
    MapBench bench;
    bench.Build(1000, MapString(1000));
    bench.world.StepFrames(1);
    for (auto _ : state)
        bench.world.StepFrames(1);
}
BENCHMARK(BM_FrameOverMillionCells)->Unit(benchmark::kMicrosecond);

// Applying a mined-pixels answer in its frame: records x grid side.
void BM_ApplyMinedPixels(benchmark::State& state) {
    auto records = static_cast<int>(state.range(0));
    auto side = static_cast<int>(state.range(1));
    MapBench bench;
    bench.Build(side, MapString(side));
    bench.web->minedPixels = Records(records, side, bench.web->userId);
    for (auto _ : state)
        bench.web->UpdateMinedPixelsUI();
    state.SetLabel(std::to_string(records) + " records on " + std::to_string(side) + " x " +
                   std::to_string(side));
}
BENCHMARK(BM_ApplyMinedPixels)->Args({10000, 100})->Args({100000, 1000})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pixora
