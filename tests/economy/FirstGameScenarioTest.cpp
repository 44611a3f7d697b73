#include "tests/support/ClientRun.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace pixora {
namespace {

const std::string cells = "GameScene/MapArea/MapScrollView/Content/Pixel_";

// Map 1 as the server holds it: its row length and one value per cell
// ("1" soil, "2" soil with a fruit, "0" dug).
struct MapCells {
    int ySize = 0;
    std::vector<std::string> values;
};

std::string Field(const std::string& json, const std::string& key) {
    const std::string marker = "\"" + key + "\":";
    size_t start = json.find(marker);
    if (start == std::string::npos)
        return {};
    start += marker.size();
    if (json[start] == '"') {
        ++start;
        return json.substr(start, json.find('"', start) - start);
    }
    return json.substr(start, json.find_first_of(",}", start) - start);
}

// Read over HTTP with an account of its own, as any client would.
std::optional<MapCells> ReadMap(int port) {
    httplib::Client client("127.0.0.1", port);
    auto reg =
        client.Post("/register", R"({"username":"scout","password":"password1","email":"scout@example.com"})",
                    "application/json");
    if (!reg || reg->status != 200)
        return std::nullopt;
    httplib::Headers headers = {{"Authorization", "Bearer " + Field(reg->body, "token")}};
    auto map = client.Post("/map", headers, R"({"map_id":1})", "application/json");
    if (!map || map->status != 200)
        return std::nullopt;
    MapCells out;
    out.ySize = std::stoi(Field(map->body, "y_size"));
    std::stringstream data(Field(map->body, "data"));
    for (std::string value; std::getline(data, value, '|');)
        out.values.push_back(value);
    return out;
}

// The player's stored positions start on this cell, so the map view centres
// it: its centre rests 125 units above the map's middle.
constexpr int startRow = 4;
constexpr int startColumn = 4;

// Cells whose centre the first screen of the map shows clear of the controls
// over it: the coin stocks and switches top left, the online count top right,
// the joystick and the direction buttons above the mining bar at the bottom.
std::vector<int> VisibleCells(const MapCells& map, const std::string& value) {
    std::vector<int> found;
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 8; ++col) {
            if (row <= 1 && (col <= 2 || col >= 6))
                continue;
            if ((row >= 8 && (col <= 2 || col >= 5)) || row >= 11)
                continue;
            int index = row * map.ySize + col;
            if (index < static_cast<int>(map.values.size()) && map.values[index] == value)
                found.push_back(index);
        }
    }
    return found;
}

// Registers a player over the API whose newest stored position (where the
// player last stood, the one the client starts on) is the start cell.
bool RegisterAtStart(int port, const std::string& name) {
    httplib::Client client("127.0.0.1", port);
    auto reg = client.Post("/register",
                           "{\"username\":\"" + name + "\",\"password\":\"password1\",\"email\":\"" + name +
                               "@example.com\"}",
                           "application/json");
    if (!reg || reg->status != 200)
        return false;
    httplib::Headers headers = {{"Authorization", "Bearer " + Field(reg->body, "token")}};
    for (int step = 0; step < 5; ++step) {
        std::string body = "{\"map_id\":1,\"map_x\":" + std::to_string(startRow + 4 - step) +
                           ",\"map_y\":" + std::to_string(startColumn) + "}";
        auto sync = client.Post("/sync", headers, body, "application/json");
        if (!sync || sync->status != 200)
            return false;
    }
    return true;
}

// The dumps in a run's output, in order (each begins with the scene root).
std::vector<std::string> Dumps(const std::string& out) {
    std::vector<std::string> dumps;
    std::stringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("GameScene  ", 0) == 0)
            dumps.emplace_back();
        if (!dumps.empty())
            dumps.back() += line + "\n";
    }
    return dumps;
}

// The lines of a dump that belong to one object, its own line first.
std::vector<std::string> DumpOf(const std::string& dump, const std::string& name) {
    std::vector<std::string> lines;
    std::stringstream in(dump);
    size_t indent = std::string::npos;
    for (std::string line; std::getline(in, line);) {
        size_t first = line.find_first_not_of(' ');
        if (indent == std::string::npos) {
            if (first != std::string::npos && line.compare(first, name.size() + 2, name + "  ") == 0) {
                indent = first;
                lines.push_back(line);
            }
            continue;
        }
        if (first == std::string::npos || first <= indent)
            break;
        lines.push_back(line);
    }
    return lines;
}

// The count of the economy bar's fruit counter in a dump ("N/24").
std::optional<int> FruitCount(const std::string& dump) {
    for (const std::string& line : DumpOf(dump, "Fruits")) {
        size_t at = line.find("Count  shown  text=\"");
        if (at != std::string::npos)
            return std::atoi(line.c_str() + at + 20);
    }
    return std::nullopt;
}

bool Contains(const std::vector<std::string>& lines, const std::string& fragment) {
    for (const std::string& line : lines)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

// A new player's first game against the real server on a tenfold clock:
// sign in (the account made over the API, standing on a known cell), skip
// the tutorial, see the map around the avatar, collect a fruit cell (its fruits reach the counter
// with the next sync), and mine a soil cell (a jam is spent at once, "Your
// pixel is mined!" after the mining, then the reward look).
TEST(FirstGameScenario, RegisterMineAndCollectAFruit) {
    if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
        GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
    const std::vector<std::string> clock = ServerProcess::ScaledClock(10);

    // Fruit cells are sprinkled at random: start over until one lies on the first screen.
    std::unique_ptr<ServerProcess> server;
    std::optional<MapCells> map;
    std::vector<int> fruits;
    for (int attempt = 0; attempt < 10 && fruits.empty(); ++attempt) {
        server = std::make_unique<ServerProcess>(); // a new database, a new sprinkle
        ASSERT_TRUE(server->StartFresh(clock)) << server->ReadyLine();
        map = ReadMap(server->Port());
        ASSERT_TRUE(map) << "map 1 could not be read";
        fruits = VisibleCells(*map, "2");
    }
    ASSERT_FALSE(fruits.empty()) << "no fruit cell on the first screen in ten fresh maps";
    std::vector<int> soil = VisibleCells(*map, "1");
    ASSERT_FALSE(soil.empty());
    const std::string dig = cells + std::to_string(soil.front());
    const std::string fruit = cells + std::to_string(fruits.front());

    ClientRun client;
    client.SetServer(server->Url());
    client.SetExtraArgs(clock);
    const std::string shots = client.WorkDir().string();
    ASSERT_TRUE(RegisterAtStart(server->Port(), "digger"));
    const std::vector<std::string> lines = {
        "click LogScene/RegisterScreen/SwitchButton",
        "type LogScene/SignInScreen/UserName digger",
        "type LogScene/SignInScreen/Password password1",
        "click LogScene/SignInScreen/SignInButton",
        "expect-shown GameScene/UI/TutorialPanel 30",
        "click GameScene/UI/TutorialPanel/Card/SkipButton",
        "expect-log \"start cell is row 4, column 4\" 30",
        "wait 1.5",
        "expect-shown " + dig + " 30",
        "expect-text 8/8 10",
        "expect-text 6/24 10",
        "screenshot " + shots + "/map.png",
        // The fruit first, while the jams are full: no jam comes back (and
        // costs a fruit) in the meantime, so the count can only rise.
        "click " + fruit + "/Fruit",
        "expect-log \"Fruits Collected Anim!\" 10",
        "wait 5",
        "screenshot " + shots + "/fruit.png",
        "dump",
        "click " + dig,
        "expect-text 7/8 5",
        "expect-log \"runningTime == miningTime\" 120",
        "expect-text \"Your pixel is mined!\" 5",
        // The driver's frames run ahead of the server's clock: let real
        // time pass until the server has finished the mining too, then come
        // back to the app, which fetches the mined pixels and the counts again.
        "wait 120",
        "focus lost",
        "focus gained",
        "wait 3",
        "screenshot " + shots + "/mined.png",
        "dump",
        "quit",
    };
    std::string script;
    for (const std::string& line : lines)
        script += line + "\n";
    const ClientRun::Outcome outcome = client.Play(script, 180);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.substr(outcome.err.size() > 4000 ? outcome.err.size() - 4000
                                                                                   : 0);

    const std::vector<std::string> dumps = Dumps(outcome.out);
    ASSERT_EQ(dumps.size(), 2u);

    // Collecting the fruit cell raised the counter from the 6 a new account has.
    std::optional<int> collected = FruitCount(dumps[0]);
    ASSERT_TRUE(collected);
    EXPECT_GT(*collected, 6) << "the fruit count did not rise";

    // The mined cell shows what it yielded (a coin, a jam, a dug-out pixel,
    // or soil again after a fruit) and nothing of the mining is left on it.
    std::vector<std::string> mined = DumpOf(dumps[1], "Pixel_" + std::to_string(soil.front()));
    ASSERT_FALSE(mined.empty());
    for (const char* look : {"Mining  shown", "CheckReward  shown", "DigAnim  shown"})
        EXPECT_FALSE(Contains(mined, look)) << look;
}

} // namespace
} // namespace pixora
