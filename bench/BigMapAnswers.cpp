/*
 * Builds sync answers of one big map for the client benchmarks by running the real game on a
 * temporary SQLite database. A crowd is registered, walked about and partly set mining, then the
 * first player's sync is written as text and as encoded wire bytes. The map and players versions
 * of that first answer are fed back into the writer for the two later answers, so it must be made
 * before them. The one-cell edit at the end works on the saved text alone and needs no database.
 */
#include "bench/BigMapAnswers.h"

#include "bench/BenchGame.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncData.h"
#include "server/game/ChangeTokens.h"
#include "server/http/AnswerEncoding.h"
#include "server/http/ContentCoding.h"
#include "server/http/SyncAnswerWriter.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>

namespace pixora::bench {
namespace {

using namespace pixora::server;

// Compresses the whole text as one body, where OnTheWire hands the encoder the separate parts.
std::string Zstd(std::string text) {
    ApiResponse res;
    res.body = std::move(text);
    return ContentCoding::Encode(ContentCoding::Kind::Zstd, res);
}

} // namespace

namespace {

// The answer to the client's request headers (libcurl's Accept-Encoding).
BigMapAnswers::Wire OnTheWire(std::vector<BodyPart> parts) {
    ApiRequest req;
    req.method = "POST";
    req.headers.emplace("Accept-Encoding", "deflate, gzip, br, zstd");
    ApiResponse res;
    res.status = 200;
    res.parts = std::move(parts);
    AnswerEncoding::Encoded encoded = AnswerEncoding::Encode(req, std::move(res));
    // An answer too small to be worth compressing goes out as its parts.
    for (const BodyPart& part : encoded.parts)
        encoded.body.append(part.Text());
    return BigMapAnswers::Wire{std::move(encoded.headers), std::move(encoded.body)};
}

} // namespace

const BigMapAnswers& BigMapAnswers::Get(int players) {
    static std::map<int, std::unique_ptr<BigMapAnswers>> made;
    std::unique_ptr<BigMapAnswers>& answers = made[players];
    // The lookup leaves a null pointer for a new crowd size, so null means not made yet. If the
    // constructor throws, the null stays and the next call tries again.
    if (!answers)
        answers.reset(new BigMapAnswers(players));
    return *answers;
}

// Needs at least two players: the first receives the answers and the second takes the fruit.
BigMapAnswers::BigMapAnswers(int players) {
    // The process id keeps benchmark programs running side by side out of each other's database.
    auto dir = std::filesystem::temp_directory_path() / ("pixora-bench-bigmap-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner block destroys the game and its store before the directory is removed below.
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
        // Written a second time because the first parts were moved into the response above.
        syncWire = OnTheWire(writer.Write(view.Value()));
        mapVersion = ChangeTokens::MapVersion(mapId, view.Value().cells->version);
        SyncData first;
        RecordJson::Read(syncText, first);
        playersVersion = first.players_version;
        // A client holds the map string and the players list of the answer
        // before, as the client sends them.
        unchangedWire = OnTheWire(writer.Write(view.Value(), mapVersion, playersVersion));
        // A fruit taken from a cell of the map: the string's next version.
        size_t at = syncText.find("\"map_data\":\"") + 12;
        size_t fruit = 0;
        // Cells are separated by '|', so counting separators gives the cell's index, x first:
        // index 2345 is x = 2, y = 345 at side 1000.
        for (size_t i = at, cell = 0; syncText[i] != '"'; ++i) {
            if (syncText[i] == '|') {
                ++cell;
            } else if (syncText[i] == '2') {
                fruit = cell;
                break;
            }
        }
        // Player 1 was given no mining in the loop above, which picks multiples of ten.
        game.mining.Mine(users[1], mapId, static_cast<int>(fruit / side), static_cast<int>(fruit % side));
        auto changed = game.sync.Sync(users[0], mapId, 1, 1);
        if (!changed)
            throw std::runtime_error("the big map's sync failed");
        changedWire = OnTheWire(writer.Write(changed.Value(), mapVersion, playersVersion));
    }
    std::error_code ignored;
    // With the error code, a failed cleanup does not throw.
    std::filesystem::remove_all(dir, ignored);

    mapDataAt = syncText.find("\"map_data\":\"");
    if (mapDataAt == std::string::npos)
        throw std::runtime_error("the sync answer has no map string");
    mapDataAt += 12;
    changedSyncText = syncText;
    // A cell far into the map turns from soil to dug out (or back).
    char& cell = changedSyncText[mapDataAt + 2 * (side * side / 2)];
    if (cell < '0' || cell > '9')
        throw std::runtime_error("the big map's cells are not single digits");
    // Replaces one character in place, so both texts keep the same length and differ in a single
    // byte.
    cell = cell == '0' ? '1' : '0';
    syncZstd = Zstd(syncText);
    changedSyncZstd = Zstd(changedSyncText);
}

} // namespace pixora::bench
