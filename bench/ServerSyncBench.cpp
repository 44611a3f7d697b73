// Sync answers made in process, without the network: where the time of a
// sync goes besides HTTP, and what goes on the wire for the client's zstd.
#include "protocol/records/RecordJson.h"
#include "server/game/Game.h"
#include "server/http/ContentCoding.h"
#include "server/http/SyncAnswerWriter.h"
#include "server/store/Store.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pixora::server {
namespace {

constexpr int playerCount = 32;

// A game with playerCount signed-in players and a 1000 x 1000 map, for the
// whole program.
class AnswerWorld {
public:
    AnswerWorld() {
        dir = std::filesystem::temp_directory_path() / ("pixora-bench-answers-" + std::to_string(getpid()));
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
        for (int i = 0; i < playerCount; ++i)
            users.push_back(game->accounts
                                .Register("Loader" + std::to_string(i), "password1",
                                          "loader" + std::to_string(i) + "@example.com")
                                .Value()
                                .player.id);
    }
    ~AnswerWorld() {
        game.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    static AnswerWorld& Get() {
        static AnswerWorld world;
        return world;
    }

    std::filesystem::path dir;
    GameSettings settings;
    SystemRandom random{11};
    std::unique_ptr<Store> store;
    std::unique_ptr<Game> game;
    std::vector<int> users;
    int bigMapId = 0;
};

// One sync answer made in process, without HTTP: where the time of a sync
// goes besides the network.
void BM_SyncAnswerInProcess(benchmark::State& state) {
    AnswerWorld& world = AnswerWorld::Get();
    Game& game = *world.game;
    int userId = world.users[0];
    // Everyone stands on the map, as in the load benchmark.
    for (int c = 0; c < playerCount; ++c)
        game.sync.Sync(world.users[static_cast<size_t>(c)], 1, 1 + c, 1);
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

// A standing sync on a map of a million cells (2 MB without compression),
// next to the bare cost of copying its map string once.
void BM_SyncAnswerOnAMillionCells(benchmark::State& state) {
    AnswerWorld& world = AnswerWorld::Get();
    Game& game = *world.game;
    int mapId = world.bigMapId;
    int userId = world.users[0];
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
