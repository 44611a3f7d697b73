/*
 * Plays a crowded map on a temporary database, writes one player's sync answer to text and removes
 * the database. A copy with one cell changed is made from that text, and both are then compressed
 * with zstd. Get runs all this on its first call and hands out the same object afterwards.
 */
#include "bench/BigMapAnswers.h"

#include "bench/BenchGame.h"
#include "server/http/ContentCoding.h"
#include "server/http/SyncAnswerWriter.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace pixora::bench {
namespace {

using namespace pixora::server;

std::string Zstd(std::string text) {
    ApiResponse res;
    res.body = std::move(text);
    return ContentCoding::Encode(ContentCoding::Kind::Zstd, res);
}

} // namespace

const BigMapAnswers& BigMapAnswers::Get() {
    static const BigMapAnswers answers;
    return answers;
}

BigMapAnswers::BigMapAnswers() {
    auto dir = std::filesystem::temp_directory_path() / ("pixora-bench-bigmap-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // The block ends the game and its store before their directory is removed; only syncText
        // outlives it.
        BenchGame bench((dir / "server.db").string(), 13);
        Game& game = bench.game;
        int mapId = bench.CreateBigMap(side);
        std::vector<int> users;
        for (int i = 0; i < players; ++i) {
            int user = game.accounts
                           .Register("Walker" + std::to_string(i), "password1",
                                     "walker" + std::to_string(i) + "@example.com")
                           .Value()
                           .player.id;
            // The modulo keeps rows and columns within 1 to 998, off the map's edge. Player 99
            // walks row 892, columns 694 to 698.
            users.push_back(user);
            // A few steps each, so every player carries a trail.
            for (int step = 0; step < 5; ++step)
                game.sync.Sync(user, mapId, 1 + (i * 9) % (side - 2), 1 + (i * 7 + step) % (side - 2));
            if (i % 10 == 0)
                game.mining.Mine(user, mapId, 10 + i, 20 + i);
        }
        MapTextCache maps;
        SyncAnswerWriter writer(maps);
        auto view = game.sync.Sync(users[0], mapId, 1, 1);
        if (!view)
            throw std::runtime_error("the big map's sync failed");
        ApiResponse res;
        res.parts = writer.Write(view.Value());
        syncText = res.Content();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);

    mapDataAt = syncText.find("\"map_data\":\"");
    if (mapDataAt == std::string::npos)
        throw std::runtime_error("the sync answer has no map string");
    // Skips the 12 characters of the key, colon and opening quote, so the offset lands on the
    // first cell.
    mapDataAt += 12;
    changedSyncText = syncText;
    // A cell far into the map turns from soil to dug out (or back).
    char& cell = changedSyncText[mapDataAt + 2 * (side * side / 2)];
    // Each cell takes two characters, a digit and a separator, so cell 500000 is 1000000
    // characters in. A digit replaces a digit, so the length and mapDataAt hold for both texts.
    if (cell < '0' || cell > '9')
        throw std::runtime_error("the big map's cells are not single digits");
    cell = cell == '0' ? '1' : '0';
    syncZstd = Zstd(syncText);
    changedSyncZstd = Zstd(changedSyncText);
}

} // namespace pixora::bench
