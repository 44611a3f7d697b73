#include "bots/SwarmCheck.h"
#include "bots/BotSwarm.h"
#include "engine/Config.h"
#include "engine/InstallPaths.h"
#include "engine/Log.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pixora::bots {
namespace {

// With an empty reward name the content stays unset and the quantity is ignored, as for the mine
// still running at (1,3).
MinePixelData Pixel(int x, int y, int user, bool mining, const char* reward = "", int quantity = 0) {
    MinePixelData p;
    p.x = x;
    p.y = y;
    p.user_id = user;
    p.mining = mining;
    if (*reward) {
        p.content = ContentRewards{PixelRewards{}, quantity};
        p.content->reward->name = reward;
    }
    return p;
}

// One bot that mined three cells (one still running) and collected 2 fruits:
// the server's counters and pixels as they should be, then each fault.
TEST(SwarmCheckTest, FindsMissingMinesDoubleAppliesAndCounterMismatches) {
    SwarmCheck::BotView bot;
    bot.name = "bot0";
    bot.id = 7;
    bot.start = UserRewards{8, 0, 0, 6}; // jam, Aur coins, Lucky coins, fruit
    bot.acknowledged = {{1, 1}, {1, 2}, {1, 3}};
    bot.fruitsCollected = 2;
    bot.bonuses = 1;
    // jams + fruits: 14 - 3 minings + 1 jam + 2 fruits collected + 3 bonus = 17.
    bot.final = UserRewards{5, 3, 0, 12}; // jam, Aur coins, Lucky coins, fruit
    // The last pixel belongs to user 9, so its 2 Lucky Coins must not be expected in bot0's
    // counters, where coin_lucky stays 0.
    const std::vector<MinePixelData> pixels = {Pixel(1, 1, 7, false, "Aur Coin", 3),
                                               Pixel(1, 2, 7, false, "Jam", 1), Pixel(1, 3, 7, true),
                                               Pixel(5, 5, 9, false, "Lucky Coin", 2)};
    struct Case {
        const char* what;
        std::function<void(SwarmCheck::BotView&, std::vector<MinePixelData>&)> fault;
        size_t missing, duplicates, mismatches, unanswered;
    };
    // Spent jams follow the pixels the server holds, not the answers the bot saw. Losing pixel
    // (1,3) leaves two minings, so the sum should be 18 instead of 17: one missing and one
    // mismatch. A lost answer leaves all three pixels, so the sum still fits and only unanswered
    // rises.
    const Case cases[] = {
        {"all as it should be", [](auto&, auto&) {}, 0, 0, 0, 0},
        {"an acknowledged mine the server lost", [](auto&, auto& p) { p.erase(p.begin() + 2); }, 1, 0, 1, 0},
        {"a mine applied twice", [](auto&, auto& p) { p.push_back(Pixel(1, 3, 7, true)); }, 0, 1, 1, 1},
        {"a jam spent twice", [](auto& b, auto&) { b.final.jam -= 1; }, 0, 0, 1, 0},
        {"coins not paid", [](auto& b, auto&) { b.final.coin_aur = 0; }, 0, 0, 1, 0},
        {"a mining whose answer was lost", [](auto& b, auto&) { b.acknowledged.pop_back(); }, 0, 0, 0, 1},
        {"a bonus whose answer was lost",
         [](auto& b, auto&) {
             // Without the bonus the sum comes to 14 - 3 + 1 + 2 = 14 against a final 17; the gap
             // of 3 is exactly what one unanswered gain may explain.
             b.bonuses = 0;
             b.unansweredGains = 1;
         },
         0, 0, 0, 0},
        {"more than the lost answers can explain",
         [](auto& b, auto&) {
             b.bonuses = 0;
             b.unansweredGains = 1;
             // Now the final sum is 18 and the gap 4, one more than a single lost bonus covers.
             b.final.jam += 1;
         },
         0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copies, so no fault carries over to the next.
        SwarmCheck::BotView view = bot;
        std::vector<MinePixelData> held = pixels;
        c.fault(view, held);
        const SwarmCheck::Result r = SwarmCheck::Run({view}, held);
        EXPECT_EQ(r.missing, c.missing);
        EXPECT_EQ(r.duplicates, c.duplicates);
        EXPECT_EQ(r.counterMismatches, c.mismatches);
        EXPECT_EQ(r.unanswered, c.unanswered);
        // Unanswered requests alone do not fail a run, since the server may have applied them
        // correctly.
        EXPECT_EQ(r.Passed(), c.missing + c.duplicates + c.mismatches == 0);
    }
}

// Bots play 4 s against a fresh real server on a clock 30 times as fast;
// returns the swarm's exit code, its report in `report`.
int RunSwarm(BotOptions options, std::ostringstream& report) {
    ServerProcess server;
    if (!server.StartFresh(ServerProcess::ScaledClock(30))) {
        report << "the server did not start: " << server.ReadyLine();
        return -1;
    }
    ScopedLogCapture quiet;
    options.server = server.Url();
    options.seconds = 4;
    options.timeScale = 30;
    Config config;
    config.AddDefaultsFile(InstallPaths::DefaultsDirectory("pixora") / "endpoints.toml");
    config.SetEnvironment({{Config::EnvironmentName("endpoints.server_url"), options.server}});
    BotSwarm swarm(options, EndpointConfig::FromConfig(config));
    return swarm.Run(report);
}

// A few bots play a few seconds against the real server on a fast clock; the
// report names the endpoints and the checks pass.
TEST(BotSwarmTest, AShortRunAgainstTheRealServerPassesItsChecks) {
    if (!ServerProcess::BinaryExists())
        GTEST_SKIP() << "needs " << ServerProcess::Binary();
    BotOptions options;
    options.bots = 4;
    options.rampSeconds = 0.5;
    options.seed = 11;
    std::ostringstream report;
    EXPECT_EQ(RunSwarm(options, report), 0) << report.str();
    for (const char* endpoint : {"register", "sync", "mine_pixel", "mined_pixels", "map"})
        EXPECT_NE(report.str().find(std::string("\n") + endpoint + " "), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("PASSED"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("5xx answers: 0, network errors: 0"), std::string::npos) << report.str();
}

// Sets environment variables for the servers a test starts, and restores them.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> values) {
        for (auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (auto& [name, old] : saved)
            old ? setenv(name.c_str(), old->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// Two hundred bots on one worker thread, sharing its handle and its pool of
// connections: every one registers and plays, every acknowledged mine is held
// once, and no request is lost on the way. (The counters are left out: on a
// loaded machine a mining that ended just before the checks may not be paid
// when they read it.)
TEST(BotSwarmTest, ManyBotsOnOneWorkerAllPlayAndPassTheirChecks) {
    if (!ServerProcess::BinaryExists())
        GTEST_SKIP() << "needs " << ServerProcess::Binary();
    ScopedEnvironment limitsOff({{"PIXORA_ACCOUNTS_REGISTRATIONS_PER_ADDRESS", "0"},
                                 {"PIXORA_ACCOUNTS_REGISTRATIONS_PER_SECOND", "0"},
                                 {"PIXORA_ACCOUNTS_FAST_HASHING", "true"}});
    BotOptions options;
    options.bots = 200;
    options.threads = 1;
    options.rampSeconds = 1;
    options.seed = 12;
    std::ostringstream report;
    RunSwarm(options, report);
    EXPECT_NE(report.str().find("bots that played: 200 of 200"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("checks over 200 bots"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find(" 0 missing, 0 applied twice"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("5xx answers: 0, network errors: 0"), std::string::npos) << report.str();
}

} // namespace
} // namespace pixora::bots
