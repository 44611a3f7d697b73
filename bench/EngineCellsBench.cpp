// Cost of map cells: building and destroying grids of cell subtrees (a
// behaviour and 20 children, most hidden), with the hidden parts lazy (as cells
// are made) and eager (every part built), side by side. A 100 x 100 grid must
// build inside one 60 fps frame (16 ms); a 1000 x 1000 lazy grid (the biggest
// map) shows how the cost grows with the cell count.
#include "engine/GameObject.h"
#include "engine/LazyRef.h"
#include "engine/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "tests/support/HeadlessWorld.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace pixora {
namespace {

constexpr double frameBudgetMs = 16.0;

// A cell's behaviour as the game has one: fields pointing at its parts, a
// per-frame count while something runs. With idleUpdatesOff it switches its
// frame updates off while nothing runs.
struct BenchCell : Behaviour {
    int x = 0;
    int y = 0;
    float runningTime = 0;
    bool running = false;
    bool idleUpdatesOff = false;
    Ref<Image> dirt;
    Ref<Button> button;
    LazyRef<GameObject> checkReward;
    LazyRef<Text> percents;
    void Awake() override {
        if (idleUpdatesOff)
            SetFrameUpdates(running);
    }
    void Update() override {
        if (running)
            runningTime += 0.016f;
    }
};

std::shared_ptr<const Template> Part(const char* name, int texts) {
    return Template::Make(name, [texts](GameObject& root) {
        root.AddComponent<Image>();
        for (int i = 0; i < texts; ++i)
            GameObject::Create("text", &root)->AddComponent<Text>();
    });
}

// 3 parts always built (dirt, button, label) and 17 hidden ones (overlays,
// reward looks, texts); lazy or built at once.
std::shared_ptr<const Template> CellTemplate(bool lazy, bool idleUpdatesOff = false) {
    std::vector<std::shared_ptr<const Template>> hidden;
    const char* names[] = {"OtherIsMining", "Empty",  "CheckReward", "Percents", "Timer", "Fill",
                           "DigAnim",       "Fruit",  "Mining",      "Queued",   "Jam",   "AurCoin",
                           "LuckyCoins5+",  "Queue7", "TapTap",      "Focus",    "Spark"};
    for (int i = 0; i < 17; ++i)
        hidden.push_back(Part(names[i], i == 3 || i == 11 || i == 12 ? 1 : 0));
    return Template::Make("Cell", [hidden, lazy, idleUpdatesOff](GameObject& root) {
        auto* cell = root.AddComponent<BenchCell>();
        cell->idleUpdatesOff = idleUpdatesOff;
        root.AddComponent<Image>();
        cell->button = root.AddComponent<Button>();
        GameObject* dirt = GameObject::Create("Dirt", &root);
        cell->dirt = dirt->AddComponent<Image>();
        GameObject::Create("Label", &root)->AddComponent<Text>();
        GameObject::Create("Hit", &root);
        if (lazy)
            root.ReserveLazyChildren(hidden.size());
        for (size_t i = 0; i < hidden.size(); ++i) {
            if (lazy) {
                root.AddLazyChild(hidden[i]);
            } else {
                GameObject* part = hidden[i]->Instantiate(&root);
                part->SetActive(false);
            }
        }
        cell->checkReward = LazyRef<GameObject>(&root, 2);
        cell->percents = LazyRef<Text>(&root, 3, "text");
    });
}

GameObject* MakeContent(int side) {
    GameObject* view = GameObject::Create("View");
    view->AddComponent<Mask>();
    GameObject* content = GameObject::Create("Content", view);
    content->Transform().SetSizeDelta({side * 50.0f, side * 50.0f});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({50, 50});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, side);
    return content;
}

void BuildGrid(const Template& cell, GameObject* content, int side) {
    const int count = side * side;
    for (int i = 0; i < count; ++i) {
        GameObject* o = cell.Instantiate(content);
        auto* c = o->GetComponent<BenchCell>();
        c->x = i / side;
        c->y = i % side;
    }
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// Builds (timed), then destroys and frees (timed separately) a side x side grid.
// Arguments: side, lazy (1) or every part built (0).
void BM_CellGrid(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const bool lazy = state.range(1) != 0;
    HeadlessWorld world;
    world.LoadScene("Bench", [](Scene&) {});
    auto cell = CellTemplate(lazy);
    double buildMs = 0, destroyMs = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        GameObject* content = MakeContent(side);
        size_t before = HeapInUse();
        auto t0 = std::chrono::steady_clock::now();
        BuildGrid(*cell, content, side);
        auto t1 = std::chrono::steady_clock::now();
        bytes = HeapInUse() - before;
        content->Parent()->Destroy();
        world.StepFrames(1); // frees at the end of the frame
        auto t2 = std::chrono::steady_clock::now();
        buildMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        destroyMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["build_ms"] = buildMs / n;
    state.counters["destroy_ms"] = destroyMs / n;
    state.counters["build_per_16ms_frame"] = buildMs / n / frameBudgetMs;
    state.counters["bytes_per_cell"] = static_cast<double>(bytes) / (side * side);
    state.SetLabel(std::to_string(side) + " x " + std::to_string(side) +
                   (lazy ? ", lazy hidden parts" : ", every part built"));
}
BENCHMARK(BM_CellGrid)->Args({100, 1})->Args({100, 0})->Unit(benchmark::kMillisecond)->Iterations(10);
// The biggest map: a million cells, lazy only (built whole it would need tens of GB).
BENCHMARK(BM_CellGrid)->Args({1000, 1})->Unit(benchmark::kMillisecond)->Iterations(2);

// One frame over a built grid of idle cells, whose behaviour either keeps its
// Update (which finds nothing to do) or switches frame updates off while idle.
// Arguments: side, updates off (1) or on (0).
void BM_FrameOverCellGrid(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const bool updatesOff = state.range(1) != 0;
    HeadlessWorld world;
    world.LoadScene("Bench", [](Scene&) {});
    auto cell = CellTemplate(true, updatesOff);
    BuildGrid(*cell, MakeContent(side), side);
    world.StepFrames(1);
    for (auto _ : state)
        world.StepFrames(1);
    state.SetLabel(std::to_string(side * side) + " idle cells, " +
                   (updatesOff ? "frame updates off" : "one Update each"));
}
BENCHMARK(BM_FrameOverCellGrid)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pixora
