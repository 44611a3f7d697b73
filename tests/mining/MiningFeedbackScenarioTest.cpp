// The mining feedback against the real server, with client and server on the
// same scaled clock and the client's frames paced to real time (as a window
// paces them): a tap-tap on a mining pixel ends it that many seconds earlier,
// and a jam spent comes back at the end of the countdown the client shows.
#include "avatars/CharacterControl.h"
#include "economy/EnergyJams.h"
#include "economy/WebTimersManager.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"
#include "protocol/records/MinePixelData.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/User.h"
#include "scenes/SceneCatalog.h"
#include "tests/support/ConnectedWorld.h"
#include "tests/support/ServerProcess.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

namespace pixora {
namespace {

constexpr double scale = 5.0;
constexpr int cycle = 40; // seconds of one jam period on the scenario's server
const std::string panel = "GameScene/MapArea/MineTimerReducer/TapTapPanel";

class PacedGame : public ConnectedWorld {
public:
    PacedGame(const std::string& url, double origin) : ConnectedWorld(url) {
        SceneCatalog::Register(World().GetEngine().Scenes(), Services());
        Clock& clock = World().GetEngine().GetClock();
        clock.SetScale(TimeScale{scale, origin});
        clock.SetRealUtcSource([] {
            using namespace std::chrono;
            return duration<double>(system_clock::now().time_since_epoch()).count();
        });
        last = std::chrono::steady_clock::now();
    }
    // A frame about 1/60 s of real time after the last, covering the real
    // time that passed, as a window's frames do, so game time keeps the
    // server's pace. This harness's HTTP pass holds its frame until the
    // answers are in (a window's never waits): such a frame counts at most
    // 1/30 s, and the client's clock falls behind the server's reads rather
    // than running ahead of them.
    void Frame() {
        std::this_thread::sleep_until(last + std::chrono::microseconds(1000000 / 60));
        auto now = std::chrono::steady_clock::now();
        World().GetEngine().Frame(std::min(std::chrono::duration<double>(now - last).count(), 1.0 / 30));
        last = now;
    }
    // Frames until the condition holds; false after gameSeconds.
    bool Until(const std::function<bool()>& condition, double gameSeconds) {
        const double until = Now() + gameSeconds;
        while (!condition()) {
            if (Now() > until)
                return false;
            Frame();
        }
        return true;
    }
    // The scaled wall clock the server keeps too (the game time of a click,
    // which runs frames at once, gets ahead of it).
    double Now() { return World().GetEngine().GetClock().UtcNow(); }
    std::string Notice() {
        UiUtils* ui = UiUtils::Instance();
        return ui && ui->notificationObject->ActiveInHierarchy() ? ui->notificationText->text : std::string();
    }

    std::chrono::steady_clock::time_point last;
};

// The repository's server settings with a player's first jams and a shorter jam period.
std::string ServerConfig(const std::filesystem::path& dir, int jams) {
    std::ifstream in("config/server.toml");
    std::stringstream text;
    text << in.rdbuf();
    std::string config =
        std::regex_replace(text.str(), std::regex("start_jams = 8"), "start_jams = " + std::to_string(jams));
    config = std::regex_replace(config, std::regex("cycle_seconds = 120"),
                                "cycle_seconds = " + std::to_string(cycle));
    std::string path = (dir / "server.toml").string();
    std::ofstream(path) << config;
    // The endpoint paths are read from beside the settings file.
    std::filesystem::copy_file("config/endpoints.toml", dir / "endpoints.toml",
                               std::filesystem::copy_options::overwrite_existing);
    return path;
}

TEST(MiningFeedbackScenario, TapTapShortensTheMiningAndAJamComesBackOnTime) {
    if (!ServerProcess::BinaryExists())
        GTEST_SKIP() << "no pixora-server binary at " << ServerProcess::Binary();
    const double origin = std::floor(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    ServerProcess server;
    std::vector<std::string> args = server.FreshArgs();
    args[1] = ServerConfig(server.DataDir(), 4); // no mining reward can fill the stock
    for (const std::string& word :
         {std::string("--time-scale"), std::to_string(scale), std::string("--time-origin"),
          std::to_string(static_cast<int64_t>(origin))})
        args.push_back(word);
    ASSERT_TRUE(server.Start(args)) << server.ReadyLine();
    httplib::Client http("127.0.0.1", server.Port());
    auto scaledNow = [origin] {
        double real =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        return TimeScale{scale, origin}.Apply(real);
    };
    const double registered = scaledNow(); // a new player below 8 jams: the cycle runs from here
    auto reg =
        http.Post("/register", R"({"username":"tapper","password":"password1","email":"t@example.com"})",
                  "application/json");
    User player;
    ASSERT_TRUE(reg && reg->status == 200 && RecordJson::Read(reg->body, player)) << (reg ? reg->body : "");
    httplib::Headers auth = {{"Authorization", "Bearer " + player.token}};

    PacedGame game(server.Url(), origin);
    game.World().EncryptedPrefs().SetString("UserTokenData", player.token);
    game.World().EncryptedPrefs().SetInt("MapTutorialPassed", 1);
    game.LoadScene("GameScene");
    WebSystem* web = nullptr;
    ASSERT_TRUE(game.Until(
        [&] {
            web = WebSystem::Existing();
            return web && !web->loadedMap.mapBlocks.empty() && EnergyJams::Instance()->enabledJams == 4;
        },
        60));

    // A soil cell just below the avatar (the map view centres the avatar's
    // cell once it is placed), whose tap-tap moment is set after the dig.
    const CharacterControl* avatar = CharacterControl::Existing();
    ASSERT_TRUE(avatar);
    ASSERT_TRUE(game.Until([&] { return avatar->Placed(); }, 60));
    const double placed = game.Now();
    game.Until([&] { return game.Now() > placed + 1.5; }, 5);
    MapBlock* cell = nullptr;
    for (int32_t row = avatar->currentX + 1; row <= avatar->currentX + 4 && !cell; ++row) {
        for (int32_t column = avatar->currentY - 2; column <= avatar->currentY + 2 && !cell; ++column) {
            MapBlock* near = web->GetPixelData(row, column);
            if (near && web->loadedMap.splitMapResult[static_cast<size_t>(near->index)] == 1)
                cell = near;
        }
    }
    ASSERT_TRUE(cell);
    cell->randomShowTimeReducer = 6;
    ASSERT_TRUE(game.World().Click(cell->Object().Path()));
    const double tapped = game.Now();
    ASSERT_TRUE(game.Until([&] { return game.Shown(panel); }, 20)) << "the cell offers the tap-tap";
    EXPECT_EQ(game.TextAt("GameScene/EconomyBar/Jams/Count"), "3/8");

    auto finish = [&]() -> double {
        std::string body =
            R"({"map_id":1,"x":)" + std::to_string(cell->x) + R"(,"y":)" + std::to_string(cell->y) + "}";
        auto answer = http.Post("/get_pixel", auth, body, "application/json");
        MinePixelData pixel;
        return answer && RecordJson::Read(answer->body, pixel) ? pixel.finish : 0.0;
    };
    const double before = finish();
    int clicks = 0;
    while (!game.Log().Contains("TapTap Reduce Time: ") && clicks < 20) {
        ASSERT_TRUE(game.World().Click(panel + "/TapButton"));
        ++clicks;
    }
    std::smatch sent;
    std::string reduced;
    ASSERT_TRUE(game.Until([&] { return game.Notice().rfind("Reduced Mining Timer with ", 0) == 0; }, 5));
    reduced = game.Notice();
    ASSERT_TRUE(std::regex_search(reduced, sent, std::regex("with ([0-9]+)sec!")));
    const int seconds = std::stoi(sent[1]);
    EXPECT_GE(seconds, 6);
    EXPECT_DOUBLE_EQ(finish(), before - seconds) << "the server took the seconds off";
    EXPECT_FALSE(game.Shown(panel));
    // The cell took the new time stamp: its running time is that many seconds ahead.
    EXPECT_TRUE(game.Until([&] { return std::abs(cell->RunningTime() - (game.Now() - finish())) < 1.0; }, 2));
    EXPECT_NEAR(cell->RunningTime(), game.Now() - before + seconds, 1.0);

    // A jam comes back when the countdown reaches zero: the rewards fetched
    // at that moment already carry it.
    WebTimersManager& timer = *EnergyJams::Instance()->jamsTimerManager;
    ASSERT_TRUE(timer.jamTimerState);
    const int32_t held = EnergyJams::Instance()->enabledJams;
    const size_t announced = game.Log().Count("NewJamSync() >>>> currJamTimer <= 0.01f");
    // On a loaded machine the client's frames fall behind the wall clock the
    // server keeps, so lateness is measured on the client's own clock: the
    // jam comes when the countdown shown now has run down, not later.
    const Clock& clock = game.World().GetEngine().GetClock();
    const double countdownFrom = clock.Time();
    const double shownLeft = timer.currJamTimer;
    bool due = game.Until(
        [&] { return game.Log().Count("NewJamSync() >>>> currJamTimer <= 0.01f") > announced; }, cycle + 60);
    ASSERT_TRUE(due);
    EXPECT_GE(game.Now() - registered, cycle) << "never before the server's period ends";
    // The announcement follows the rewards answer asked for at zero, which a
    // loaded machine can hold back a moment; a countdown started over would
    // be a whole period late.
    EXPECT_LT(clock.Time() - countdownFrom, shownLeft + 3.0) << "the countdown shown is kept";
    EXPECT_TRUE(game.Until([&] { return game.Notice() == "You get a jam!"; }, 1));
    bool rose = game.Until([&] { return EnergyJams::Instance()->enabledJams != held; }, 3);
    ASSERT_TRUE(rose) << "the rewards answer at the end of the countdown";
    EXPECT_GE(EnergyJams::Instance()->enabledJams, held + 1);
    EXPECT_EQ(game.TextAt("GameScene/EconomyBar/Jams/Count"),
              std::to_string(EnergyJams::Instance()->enabledJams) + "/8");
    EXPECT_EQ(game.Log().Count("NewJamSync() >>>> currJamTimer <= 0.01f"), announced + 1)
        << "one announcement";

    // The mining ends (63 s with the check-reward window) that much earlier,
    // never before (the client's clock only lags on a loaded machine).
    ASSERT_TRUE(game.Until([&] { return game.Log().Contains("runningTime == miningTime"); }, 80));
    EXPECT_TRUE(game.Until([&] { return game.Notice() == "Your pixel is mined!"; }, 1));
    EXPECT_GT(game.Now() - tapped, 63.0 - seconds - 1.0);
}

} // namespace
} // namespace pixora
