/*
 * Seeds the maps as soon as the game is built. CreateBigMap then registers a developer account and
 * passes its token through Authenticate to get what Create needs.
 */
#include "bench/BenchGame.h"

#include <chrono>

namespace pixora::bench {

using namespace pixora::server;

GameSettings BenchGame::Settings() {
    GameSettings settings;
    settings.accounts.fastHashing = true;
    return settings;
}

// The header declares store and random before game, so both are ready when game is built on them.
BenchGame::BenchGame(const std::string& dbPath, uint64_t seed)
    : store(StoreOptions{dbPath}), random(seed),
      game(
          store, Settings(),
          [] {
              return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
          },
          random) {
    game.maps.SeedIfEmpty();
}

int BenchGame::CreateBigMap(int side) {
    std::string developer =
        game.accounts.Register("Builder", "password1", "builder@example.com", true).Value().token;
    return game.maps.Create(game.accounts.Authenticate(developer).Value(), "Plains", side, side, 1000)
        .Value()
        .id;
}

} // namespace pixora::bench
