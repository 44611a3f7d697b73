// Cost of drawing one frame with the software renderer (the screenshot path)
// when the screen shows a map grid: a 1000 x 1000 grid of which a screenful is
// visible, next to a 10 x 10 grid that is exactly a screenful, in one run. The
// renderer visits only the cells under the mask, so the ratio large / small
// should stay at or below 1.5.
#include "engine/GameObject.h"
#include "engine/sdl/SdlContext.h"
#include "engine/sdl/SoftwareFrame.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "tests/support/HeadlessWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace pixora {
namespace {

// Ten cells span the canvas each way, so the small grid is one screenful.
constexpr Vector2 cellSize{54, 96};

GameObject* MakeGrid(GameObject& root, const char* name, int side) {
    GameObject* view = GameObject::Create(name, &root);
    view->Transform().SetAnchors({0, 0}, {1, 1});
    view->Transform().SetSizeDelta({0, 0});
    view->AddComponent<Mask>();
    GameObject* content = GameObject::Create("Cells", view);
    RectTransform& t = content->Transform();
    t.SetAnchors({0, 1}, {0, 1});
    t.SetPivot({0, 1});
    t.SetSizeDelta({side * cellSize.x, side * cellSize.y});
    // Scroll to the middle of the grid, as a player would be; the small grid fits as it is.
    const int first = (side - 10) / 2;
    t.SetAnchoredPosition({-first * cellSize.x, first * cellSize.y});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize(cellSize);
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, side);
    const char* looks[] = {"CellSoil", "CellSoil", "CellDug", "CellFruit"};
    for (int i = 0; i < side * side; ++i) {
        auto* image = GameObject::Create("Cell", content)->AddComponent<Image>();
        image->sprite = looks[(i * 7) % 4];
    }
    return view;
}

double MillisecondsToRender(SoftwareFrame& frame, GameObject& grid) {
    const auto t0 = std::chrono::steady_clock::now();
    frame.Render(grid);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FrameRenderLargeVersusSmallGrid(benchmark::State& state) {
    SdlContext sdl(false);
    HeadlessWorld world;
    world.LoadScene("Bench", [](Scene&) {});
    GameObject* small = MakeGrid(world.Root(), "Small", 10);
    GameObject* large = MakeGrid(world.Root(), "Large", 1000);
    world.StepFrames(1);
    SoftwareFrame frame;
    // Warm the sprite textures and the layout before timing.
    frame.Render(*small);
    frame.Render(*large);
    double smallMs = 0;
    double largeMs = 0;
    int64_t largeVisited = 0;
    int64_t smallDrawn = 0;
    int64_t largeDrawn = 0;
    for (auto _ : state) {
        smallMs += MillisecondsToRender(frame, *small);
        smallDrawn = frame.LastStats().drawn;
        largeMs += MillisecondsToRender(frame, *large);
        largeVisited = frame.LastStats().visited;
        largeDrawn = frame.LastStats().drawn;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["small_ms"] = smallMs / n;
    state.counters["large_ms"] = largeMs / n;
    state.counters["ratio"] = largeMs / smallMs;
    state.counters["large_visited"] = static_cast<double>(largeVisited);
    state.counters["small_drawn"] = static_cast<double>(smallDrawn);
    state.counters["large_drawn"] = static_cast<double>(largeDrawn);
    state.SetLabel("1000x1000 vs 10x10 grid, a screenful visible");
}
// One call: building a million cells takes a while, so the grid is built once.
BENCHMARK(BM_FrameRenderLargeVersusSmallGrid)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
} // namespace pixora
