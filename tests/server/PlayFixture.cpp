/*
 * Lets the server tests act as a player through HTTP requests and look directly at the cells of
 * the running game. The request helpers write the JSON by hand and send the player's token, so the
 * player must be registered first. Some return the raw answer for tests of refusals, others expect
 * a 200 and parse the record. The cell readers go through the game object and therefore need a
 * started server.
 */
#include "tests/server/PlayFixture.h"

#include "protocol/records/JamTimerJSON.h"

namespace pixora::server::test {

// Scans from the first cell, so on an unchanged map a larger count repeats the cells of a smaller
// one and adds more.
std::vector<std::pair<int, int>> PlayFixture::CellsWith(int mapId, CellValue value, size_t count) {
    auto view = game->maps.FullMap(mapId);
    EXPECT_TRUE(view.Ok());
    std::vector<std::pair<int, int>> cells;
    if (!view.Ok())
        return cells;
    const std::string& bytes = view.Value().cells->bytes;
    int ySize = view.Value().map.ySize;
    // Cells are stored column by column: with a ySize of 100, index 205 is x = 2, y = 5.
    for (size_t i = 0; i < bytes.size() && cells.size() < count; ++i)
        if (static_cast<CellValue>(bytes[i]) == value)
            cells.emplace_back(static_cast<int>(i) / ySize, static_cast<int>(i) % ySize);
    EXPECT_EQ(cells.size(), count);
    return cells;
}

int PlayFixture::CellValueAt(int mapId, int x, int y) {
    auto view = game->maps.FullMap(mapId);
    // Cannot be mistaken for a cell, whose byte is read as unsigned below.
    if (!view.Ok())
        return -1;
    return static_cast<unsigned char>(view.Value().cells->bytes[view.Value().map.CellIndex(x, y)]);
}

Answer PlayFixture::Mine(const TestPlayer& p, int x, int y, int mapId, const std::string& idempotencyKey) {
    return Post(PathOf(Endpoint::MinePixel),
                R"({"user_id":)" + std::to_string(p.id) + R"(,"map_id":)" + std::to_string(mapId) +
                    R"(,"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}",
                p.token, idempotencyKey);
}

MinePixelData PlayFixture::MineOk(const TestPlayer& p, int x, int y, int mapId) {
    Answer answer = Mine(p, x, y, mapId);
    // Does not stop the test: a fatal check needs a void function.
    EXPECT_EQ(answer.status, 200) << answer.body;
    return Read<MinePixelData>(answer);
}

UserRewards PlayFixture::Rewards(const TestPlayer& p) {
    return Read<UserRewards>(
        Post(PathOf(Endpoint::Rewards), R"({"user_id":)" + std::to_string(p.id) + "}", p.token));
}

std::vector<MinePixelData> PlayFixture::MinedPixels(const TestPlayer& p, int mapId) {
    Answer answer =
        Post(PathOf(Endpoint::MinedPixels), R"({"map_id":)" + std::to_string(mapId) + "}", p.token);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return Read<MinedPixelsOnMap>(answer).pixels;
}

std::string PlayFixture::JamTimer(const TestPlayer& p) {
    return Read<JamTimerJSON>(Get(PathOf(Endpoint::JamTimer), p.token)).timer;
}

Answer PlayFixture::SyncAnswer(const TestPlayer& p, int mapId, int x, int y) {
    return Post(PathOf(Endpoint::Sync),
                R"({"map_id":)" + std::to_string(mapId) + R"(,"map_x":)" + std::to_string(x) +
                    R"(,"map_y":)" + std::to_string(y) + "}",
                p.token);
}

SyncData PlayFixture::Sync(const TestPlayer& p, int mapId, int x, int y) {
    Answer answer = SyncAnswer(p, mapId, x, y);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return Read<SyncData>(answer);
}

Answer PlayFixture::Reduce(const TestPlayer& p, int seconds) {
    // The seconds go out as given, so tests can send values out of range.
    return Post(PathOf(Endpoint::ReduceTimer),
                R"({"user_id":)" + std::to_string(p.id) + R"(,"seconds":)" + std::to_string(seconds) + "}",
                p.token);
}

} // namespace pixora::server::test
