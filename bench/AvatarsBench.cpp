// The other players on a 1000 x 1000 map: rebuilding the avatars of a sync
// answer that lists 1000 players within the range band (avatars reused from
// the previous answer, and the first answer that makes them), next to the
// naive placement that walks every cell of the map for every player, in the
// same run (target: ratio at or below 0.02); and one whole frame (engine
// frame and software render) with 1000 avatars standing in view against the
// same frame with none (target: ratio at or below 1.5).
#include "engine/sdl/SdlContext.h"
#include "engine/sdl/SoftwareFrame.h"
#include "tests/avatars/AvatarWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace pixora {
namespace {

constexpr int side = 1000;
constexpr int players = 1000;

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The world with the million-cell grid of one benchmark: the own avatar in
// the middle, the loops stopped so only the benchmark changes it. It ends with
// its benchmark, so the engine is free for the benchmarks that follow.
std::unique_ptr<AvatarWorld> MakeWorld() {
    auto w = std::make_unique<AvatarWorld>();
    w->Build(side, side, AvatarWorld::Soil(side * side));
    w->web->StopLoops();
    w->Place(side / 2, side / 2);
    return w;
}

// Players anywhere within the band's rows (every one is drawn), or all on
// the cells the view shows.
std::vector<UsersOnMap> Players(AvatarWorld& w, int seed, bool inView) {
    std::mt19937 random(static_cast<unsigned>(seed));
    GridLayoutGroup::CellBlock view = w.view->VisibleCells();
    std::vector<UsersOnMap> list;
    for (int i = 0; i < players; ++i) {
        int x, y;
        if (inView) {
            x = view.firstRow + 1 +
                static_cast<int>(random() % static_cast<unsigned>(view.lastRow - view.firstRow - 1));
            y = view.firstColumn + 1 +
                static_cast<int>(random() % static_cast<unsigned>(view.lastColumn - view.firstColumn - 1));
        } else {
            x = side / 2 - 26 + static_cast<int>(random() % 53);
            y = static_cast<int>(random() % side);
        }
        list.push_back(UsersOnMap{100 + i, 5, AvatarWorld::At(x, y)});
    }
    return list;
}

// The placement as a walk over every cell: the cost the rebuild avoids.
size_t NaivePlacement(AvatarWorld& w, const std::vector<UsersOnMap>& list) {
    const auto& cells = w.web->loadedMap.mapBlocks;
    size_t found = 0;
    for (const UsersOnMap& entry : list) {
        const UserPosCoordinates& p = entry.map_pos[RealtimeCharacters::newestPosition];
        for (const MapBlock* cell : cells)
            if (cell && cell->Object().ActiveSelf() && cell->x == p.x && cell->y == p.y)
                ++found;
    }
    return found;
}

void BM_OtherPlayersRebuildVersusNaiveWalk(benchmark::State& state) {
    std::unique_ptr<AvatarWorld> world = MakeWorld();
    AvatarWorld& w = *world;
    std::vector<UsersOnMap> answers[2] = {Players(w, 1, false), Players(w, 2, false)};
    w.others->DestroyLastUsers();
    w.web->usersOnMap = answers[0];
    auto cold = std::chrono::steady_clock::now();
    w.others->CreateUsersOptimized();
    double firstMs = Ms(cold);
    size_t made = w.others->AvatarCount();
    double rebuildMs = 0, naiveMs = 0;
    int turn = 1;
    for (auto _ : state) {
        w.web->usersOnMap = answers[turn];
        turn = 1 - turn;
        auto t0 = std::chrono::steady_clock::now();
        w.others->CreateUsersOptimized();
        rebuildMs += Ms(t0);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(NaivePlacement(w, w.web->usersOnMap));
        naiveMs += Ms(t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rebuild_ms"] = rebuildMs / n;
    state.counters["first_rebuild_ms"] = firstMs;
    state.counters["naive_ms"] = naiveMs / n;
    state.counters["ratio"] = rebuildMs / naiveMs;
    state.counters["drawn"] = static_cast<double>(w.others->createdUsers.size());
    state.counters["avatars_made"] = static_cast<double>(w.others->AvatarCount());
    state.counters["avatars_after_first"] = static_cast<double>(made);
    state.SetLabel("1000 players on a 1000x1000 map: reused avatars vs every cell per player");
}
BENCHMARK(BM_OtherPlayersRebuildVersusNaiveWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameWithAThousandAvatarsInView(benchmark::State& state) {
    SdlContext sdl(false);
    std::unique_ptr<AvatarWorld> world = MakeWorld();
    AvatarWorld& w = *world;
    SoftwareFrame frame;
    std::vector<UsersOnMap> crowd = Players(w, 3, true);
    std::vector<UsersOnMap> band = Players(w, 4, false);
    double engineMs = 0;
    auto frameMs = [&](const std::vector<UsersOnMap>& list, size_t& drawn) {
        w.web->usersOnMap = list;
        w.others->CreateUsersOptimized();
        w.World().StepFrames(1);
        frame.Render(w.World().Root());
        double total = 0;
        for (int i = 0; i < 5; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            w.World().StepFrames(1);
            engineMs += Ms(t0);
            frame.Render(w.World().Root());
            total += Ms(t0);
        }
        drawn = frame.LastStats().drawn;
        return total / 5;
    };
    double noneMs = 0, crowdMs = 0, bandMs = 0;
    size_t noneDrawn = 0, crowdDrawn = 0, bandDrawn = 0;
    for (auto _ : state) {
        noneMs += frameMs({}, noneDrawn);
        crowdMs += frameMs(crowd, crowdDrawn);
        bandMs += frameMs(band, bandDrawn);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["none_ms"] = noneMs / n;
    state.counters["crowd_ms"] = crowdMs / n;
    state.counters["ratio"] = crowdMs / noneMs;
    // The same 1000 players spread over the band's rows, as a busy map has them.
    state.counters["band_ms"] = bandMs / n;
    state.counters["band_ratio"] = bandMs / noneMs;
    state.counters["band_drawn"] = static_cast<double>(bandDrawn);
    state.counters["engine_ms_all"] = engineMs / n / 15;
    state.counters["none_drawn"] = static_cast<double>(noneDrawn);
    state.counters["crowd_drawn"] = static_cast<double>(crowdDrawn);
    state.counters["avatars"] = static_cast<double>(w.others->createdUsers.size());
    state.SetLabel("engine frame + software render, 1000 avatars in view vs none");
}
BENCHMARK(BM_FrameWithAThousandAvatarsInView)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
} // namespace pixora
