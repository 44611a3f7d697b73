#pragma once

#include "server/game/Game.h"
#include "server/game/RandomSource.h"
#include "server/store/Store.h"

#include <cstdint>
#include <string>

namespace pixora::bench {

// The real game rules in process on an SQLite file, with the cheap password
// hash and the wall clock: how the benchmarks fill a database before a
// server or a client is measured on it.
class BenchGame {
public:
    BenchGame(const std::string& dbPath, uint64_t seed);

    // Makes a side x side map named "Plains" through a developer account
    // ("Builder") and returns its id.
    int CreateBigMap(int side);

    server::Store store;
    server::SystemRandom random;
    server::Game game;

private:
    static server::GameSettings Settings();
};

} // namespace pixora::bench
