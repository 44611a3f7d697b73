// Cost of map cells: building and destroying 10,000 cell subtrees (a behaviour
// and 20 children, most hidden), with the hidden parts lazy (as cells are made)
// and eager (every part built), side by side. A 100 x 100 grid must build
// inside one 60 fps frame (16 ms).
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
#include <vector>

namespace pixora {
namespace {

constexpr int gridSide = 100;
constexpr int cellCount = gridSide * gridSide;
constexpr double frameBudgetMs = 16.0;

// A cell's behaviour as the game has one: fields pointing at its parts, a
// per-frame count while something runs.
struct BenchCell : Behaviour {
    int x = 0;
    int y = 0;
    float runningTime = 0;
    bool running = false;
    Ref<Image> dirt;
    Ref<Button> button;
    LazyRef<GameObject> checkReward;
    LazyRef<Text> percents;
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
std::shared_ptr<const Template> CellTemplate(bool lazy) {
    std::vector<std::shared_ptr<const Template>> hidden;
    const char* names[] = {"OtherIsMining", "Empty",  "CheckReward", "Percents", "Timer", "Fill",
                           "DigAnim",       "Fruit",  "Mining",      "Queued",   "Jam",   "AurCoin",
                           "LuckyCoins5+",  "Queue7", "TapTap",      "Focus",    "Spark"};
    for (int i = 0; i < 17; ++i)
        hidden.push_back(Part(names[i], i == 3 || i == 11 || i == 12 ? 1 : 0));
    return Template::Make("Cell", [hidden, lazy](GameObject& root) {
        auto* cell = root.AddComponent<BenchCell>();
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

GameObject* MakeContent() {
    GameObject* view = GameObject::Create("View");
    view->AddComponent<Mask>();
    GameObject* content = GameObject::Create("Content", view);
    content->Transform().SetSizeDelta({gridSide * 50.0f, gridSide * 50.0f});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({50, 50});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, gridSide);
    return content;
}

void BuildGrid(const Template& cell, GameObject* content) {
    for (int i = 0; i < cellCount; ++i) {
        GameObject* o = cell.Instantiate(content);
        auto* c = o->GetComponent<BenchCell>();
        c->x = i / gridSide;
        c->y = i % gridSide;
    }
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// Builds (timed), then destroys and frees (timed separately) a 100 x 100 grid.
void BM_CellGrid(benchmark::State& state) {
    bool lazy = state.range(0) != 0;
    HeadlessWorld world;
    world.LoadScene("Bench", [](Scene&) {});
    auto cell = CellTemplate(lazy);
    double buildMs = 0, destroyMs = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        GameObject* content = MakeContent();
        size_t before = HeapInUse();
        auto t0 = std::chrono::steady_clock::now();
        BuildGrid(*cell, content);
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
    state.counters["bytes_per_cell"] = static_cast<double>(bytes) / cellCount;
    state.SetLabel(lazy ? "lazy hidden parts" : "every part built");
}
BENCHMARK(BM_CellGrid)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

// One frame over a built grid: the per-frame cost of 10,000 idle cells.
void BM_FrameOverCellGrid(benchmark::State& state) {
    HeadlessWorld world;
    world.LoadScene("Bench", [](Scene&) {});
    auto cell = CellTemplate(true);
    BuildGrid(*cell, MakeContent());
    world.StepFrames(1);
    for (auto _ : state)
        world.StepFrames(1);
    state.SetLabel("10,000 cells, one Update each");
}
BENCHMARK(BM_FrameOverCellGrid)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pixora
