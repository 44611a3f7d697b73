// The map list, the ads and the map tool played headless against the real
// server, as a player would: joining a map after the interstitial, getting out
// of "Map Not Found", the jam bonus video, and a developer's map tool.
#include "protocol/records/AnalyticsEvent.h"
#include "protocol/records/MapDataJSON.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/User.h"
#include "tests/support/ClientRun.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pixora {
namespace {

// Entries below this path are named like Orchard_1_id:2: the name, a number and the map id, where
// the number is one less than the id in the entries used here.
constexpr std::string_view list = "GameScene/UI/MapsListMenu/Card/List/Content";
constexpr std::string_view ad = "GameScene/HouseAds/AdPanel";

// The server's API as another client would call it.
class Api {
public:
    // Makes no connection yet; the first request does, so the server has to be ready by then and
    // not before.
    explicit Api(int port) : client("127.0.0.1", port) {}

    // The result is empty when no answer came, so callers test it before they read its status.
    // Without a token no Authorization header is sent, as registering and signing in need.
    httplib::Result Post(const std::string& path, const std::string& body, const std::string& token = {}) {
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        return client.Post(path, headers, body, "application/json");
    }
    // Registers name with password1; the record (with its token), or an id of 0.
    User Register(const std::string& name) {
        // The name goes into the JSON text unescaped, so it must hold no quotes or backslashes.
        // The tests in the condition run left to right, which keeps a missing answer from being
        // dereferenced.
        User user;
        auto answer = Post("/register", R"({"username":")" + name + R"(","password":"password1","email":")" +
                                            name + R"(@example.com"})");
        if (!answer || answer->status != 200 || !RecordJson::Read(answer->body, user))
            user.id = 0;
        return user;
    }
    // Leaves the player's trail on a map starting at (row, column), where the
    // player's avatar starts and the view centres, then puts the player back
    // on map 1. False when the server refused a step.
    bool StandAt(const std::string& token, int mapId, int row, int column) {
        // Five positions down one column: from row 3 these are rows 3 to 7. With start rows of 1
        // to 5, as SoilCells() gives them, the trail ends at row 9 at the latest.
        for (int step = 0; step < 5; ++step) {
            std::string body = "{\"map_id\":" + std::to_string(mapId) +
                               ",\"map_x\":" + std::to_string(row + step) +
                               ",\"map_y\":" + std::to_string(column) + "}";
            auto sync = Post("/sync", body, token);
            if (!sync || sync->status != 200)
                return false;
        }
        // Without this step the player would still be on the map of the trail, and the client
        // would open that one after signing in.
        auto back = Post("/sync", R"({"map_id":1,"map_x":0,"map_y":0})", token);
        return back && back->status == 200;
    }
    // Signs in; the player's record (with its token), or an id of 0.
    User Login(const std::string& name) {
        User user;
        auto answer = Post("/login", R"({"credential":")" + name + R"(","password":"password1"})");
        if (!answer || answer->status != 200 || !RecordJson::Read(answer->body, user))
            user.id = 0;
        return user;
    }
    // Indexes of soil cells of a map in rows 1 to 5 and columns 1 to 4: on
    // the first screen, clear of the buttons over the map.
    std::vector<int> SoilCells(int mapId, const std::string& token, int* ySize) {
        // An empty list stands for a failure as well as for no soil, and after a failure ySize is
        // left as it was. Callers check the list before they divide by ySize.
        std::vector<int> cells;
        auto answer = Post("/map", R"({"map_id":)" + std::to_string(mapId) + "}", token);
        MapDataJSON map;
        // A y_size below 1 is turned away here because it is the divisor below.
        if (!answer || answer->status != 200 || !RecordJson::Read(answer->body, map) || map.y_size < 1)
            return cells;
        *ySize = map.y_size;
        size_t at = 0;
        // Walks the cells separated by '|' without splitting the whole map, and stops after six
        // rows, 0 to 5. Cells are stored row by row: with a y_size of 20, index 43 is row 2,
        // column 3.
        for (int index = 0; at < map.data.size() && index < map.y_size * 6; ++index) {
            // The last cell has no separator after it; find() then gives npos, which is cut to the
            // length of the data. The next start lies past the end, and the loop stops.
            size_t end = std::min(map.data.find('|', at), map.data.size());
            int row = index / map.y_size, column = index % map.y_size;
            if (map.data.substr(at, end - at) == "1" && row >= 1 && column >= 1 && column <= 4)
                cells.push_back(index);
            at = end + 1;
        }
        return cells;
    }

private:
    httplib::Client client;
};

// Keeps a failure message readable: of 5000 characters the last 4000 are printed, and a shorter
// text is printed whole.
std::string Tail(const std::string& text) {
    return text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
}

// Copies the screenshots to the directory named by the environment variable and does nothing when
// it is unset. The directory must exist already, as copy_file() throws otherwise. Only the file
// name is kept, so a later run overwrites the shots of an earlier one.
void KeepShots(const std::vector<std::string>& files) {
    const char* keep = std::getenv("PIXORA_KEEP_SHOTS");
    if (!keep)
        return;
    for (const std::string& file : files)
        std::filesystem::copy_file(file, std::filesystem::path(keep) / std::filesystem::path(file).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}

// The client's analytics file holds one "shown" event with a placement: the
// ad's kind and placement and the seconds it was on screen.
void ExpectOneShownAd(const std::filesystem::path& dataDir, const std::string& adType,
                      const std::string& placement, double atLeast, double below) {
    std::vector<AnalyticsEvent> shown;
    std::ifstream in(dataDir / "analytics" / "events.jsonl");
    for (std::string line; std::getline(in, line);) {
        AnalyticsEvent event;
        if (RecordJson::Read(line, event) && event.kind == "ad" && event.action == "shown" &&
            !event.placement.empty())
            shown.push_back(event);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].ad_type, adType);
    EXPECT_EQ(shown[0].placement, placement);
    EXPECT_GE(shown[0].duration, atLeast);
    EXPECT_LT(shown[0].duration, below);
}

// Waits for the panel before clicking, because it appears only some time after signing in. Scripts
// for a player who is new to the client need this step before they touch the map.
std::string SkipTutorial() {
    return "expect-shown GameScene/UI/TutorialPanel 60\nclick GameScene/UI/TutorialPanel/Card/SkipButton\n";
}

// Starts typing at once because the client opens on the register screen; SignIn() has to switch
// screens first.
std::string Register(const std::string& name) {
    return "type @Username " + name + "\ntype @E-mail " + name +
           "@example.com\ntype @Password password1\n"
           "click LogScene/RegisterScreen/TermsToggle\n"
           "click LogScene/RegisterScreen/RegisterButton\n" +
           SkipTutorial();
}

// Signs in on the sign-in screen and skips the first-time tutorial.
std::string SignIn(const std::string& name) {
    return "click LogScene/RegisterScreen/SwitchButton\ntype LogScene/SignInScreen/UserName " + name +
           "\ntype LogScene/SignInScreen/Password password1\nclick LogScene/SignInScreen/SignInButton\n" +
           SkipTutorial();
}

// The pause lies between the ad appearing and the click, since the ad cannot be closed straight
// away.
std::string CloseTheAdWhenItMay() {
    return "expect-shown " + std::string(ad) + " 20\nwait 2.2\nclick " + std::string(ad) + "/CloseButton\n";
}

// A macro and not a function, because GTEST_SKIP() returns from the function it stands in and has
// to leave the test itself. It goes first in a test, before a server process is set up.
#define NEEDS_BINARIES()                                                                                     \
    if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())                                        \
    GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary()

// The upcoming map takes a subscription; the second map is joined and mined.
TEST(MapListScenario, JoinsTheSecondMapAfterTheInterstitialAndMinesThere) {
    NEEDS_BINARIES();
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    Api api(server.Port());
    User ann = api.Register("ann");
    ASSERT_NE(ann.id, 0);
    int ySize = 0;
    std::vector<int> soil = api.SoilCells(2, ann.token, &ySize);
    ASSERT_FALSE(soil.empty());
    // On the second map the player will stand on that soil cell, in view.
    ASSERT_TRUE(api.StandAt(ann.token, 2, soil[0] / ySize, soil[0] % ySize));

    ClientRun client;
    client.SetServer(server.Url());
    const std::string shotList = (client.WorkDir() / "map-list.png").string();
    const std::string shotAd = (client.WorkDir() / "interstitial.png").string();
    const ClientRun::Outcome outcome = client.Play(
        SignIn("ann") + "expect-log \"Map Blocks Instatiated: 10000\" 60\n" +
        "expect-log \"Sync Data Json\" 60\n" + "click GameScene/MapArea/MapsButton\n" +
        "expect-text \"Orchard 400\" 20\n" + "screenshot " + shotList + "\nclick " + std::string(list) +
        "/Canyon_2_id:3/JoinButton\nexpect-text Subscribed 20\nclick " + std::string(list) +
        "/Orchard_1_id:2/JoinButton\n" + "expect-shown " + std::string(ad) + " 20\nscreenshot " + shotAd +
        "\n" + CloseTheAdWhenItMay() + "expect-log \"JoinNewMap was caled!\" 20\n" +
        "expect-log \"Map Blocks Instatiated: 400\" 60\n" +
        "expect-hidden GameScene/UI/PersistentLoading 60\n" + "wait 2\n" + "tap-cell " +
        std::to_string(soil[0] / ySize) + " " + std::to_string(soil[0] % ySize) + "\n" +
        "expect-log \"Mining Anim: True\" 20\nquit\n");
    ASSERT_EQ(outcome.exitCode, 0) << Tail(outcome.err);
    EXPECT_NE(outcome.err.find("INTERESTIAL AD PLACEMENT: JoinMap"), std::string::npos);
    // The analytics file holds how long the interstitial was on screen (it
    // may be closed after 2 s; the script closes it after 2.2 s).
    ExpectOneShownAd(client.DataDir(), "interstitial", "JoinMap", 2.2, 20.0);
    KeepShots({shotList, shotAd});
}

TEST(MapListScenario, MapNotFoundLeadsToTheListAndAJoinGetsThePlayerOut) {
    NEEDS_BINARIES();
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    // The last argument makes devon a developer, whose token is used to close the map.
    ASSERT_TRUE(server.AddUser("devon", "password1", "devon@example.com", true));
    ClientRun client;
    client.SetServer(server.Url());
    // The player's map is closed between two sessions.
    ASSERT_EQ(
        client.Play(Register("ann") + "expect-log \"Map Blocks Instatiated: 10000\" 60\nquit\n").exitCode, 0);
    Api api(server.Port());
    // The client has quit by now, so it learns of the closed map only when it starts again.
    auto closed = api.Post("/map/deactivate", R"({"map_id":1})", api.Login("devon").token);
    ASSERT_TRUE(closed && closed->status == 200) << (closed ? closed->body : "no answer");

    // The script has no sign-in and no tutorial step: this second run of the same ClientRun goes
    // on with the player registered in the first. The popup lies over the list and is answered
    // before a map is chosen.
    const ClientRun::Outcome outcome =
        client.Play("expect-text \"Map Not Found or disabled, please select another map!\" 60\n"
                    "expect-shown GameScene/UI/MapsListMenu 10\n"
                    "click GameScene/UI/Popup/Card/YesButton\n"
                    "expect-text \"Orchard 400\" 20\n"
                    "click " +
                    std::string(list) + "/Orchard_1_id:2/JoinButton\n" + CloseTheAdWhenItMay() +
                    "expect-log \"Map Blocks Instatiated: 400\" 60\n"
                    "expect-hidden GameScene/UI/MapsListMenu\n"
                    "expect-hidden GameScene/UI/PersistentLoading 60\nquit\n");
    ASSERT_EQ(outcome.exitCode, 0) << Tail(outcome.err);
}

TEST(MapListScenario, OutOfJamsTheVideoBringsTheBonus) {
    NEEDS_BINARIES();
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    ClientRun client;
    client.SetServer(server.Url());
    // All eight jams go on minings from another device; the player stands on a ninth soil cell.
    Api api(server.Port());
    User ann = api.Register("ann");
    int ySize = 0;
    std::vector<int> soil = api.SoilCells(1, ann.token, &ySize);
    ASSERT_GE(soil.size(), 9u);
    ASSERT_TRUE(api.StandAt(ann.token, 1, soil[0] / ySize, soil[0] % ySize));
    for (size_t i = 1; i <= 8; ++i) {
        std::string body = "{\"user_id\":" + std::to_string(ann.id) +
                           ",\"map_id\":1,\"x\":" + std::to_string(soil[i] / ySize) +
                           ",\"y\":" + std::to_string(soil[i] % ySize) + "}";
        auto mined = api.Post("/mine_pixel", body, ann.token);
        ASSERT_TRUE(mined && mined->status == 200) << (mined ? mined->body : "no answer");
    }

    // Seed 29 draws no bonus offer in its first eight draws: the offer comes from the tap.
    std::filesystem::create_directories(client.WorkDir() / "config-home" / "pixora");
    std::ofstream(client.WorkDir() / "config-home" / "pixora" / "client.toml")
        << "[economy]\nrandom_seed = 29\n";
    const std::string shot = (client.WorkDir() / "rewarded-video.png").string();
    const ClientRun::Outcome outcome =
        client.Play(SignIn("ann") +
                    "expect-log \"Map Blocks Instatiated: 10000\" 60\n"
                    "expect-text 0/8 30\nwait 2\n"
                    "tap-cell " +
                    std::to_string(soil[0] / ySize) + " " + std::to_string(soil[0] % ySize) +
                    "\n"
                    "expect-shown GameScene/UI/NoJamsPopup 10\n"
                    "click GameScene/UI/NoJamsPopup/Card/WatchVideoButton\n"
                    "expect-shown " +
                    std::string(ad) + " 10\nwait 1\nscreenshot " + shot +
                    "\n"
                    "expect-log \"User Data From Server > Jams Bonus Get x3\" 20\n"
                    "expect-text 3/8 10\n"
                    "expect-text \"Reward earned!\" 5\n"
                    "click " +
                    std::string(ad) +
                    "/CloseButton\n"
                    "expect-hidden " +
                    std::string(ad) + "\nquit\n");
    ASSERT_EQ(outcome.exitCode, 0) << Tail(outcome.err);
    EXPECT_NE(outcome.err.find("GetUser3XJamsRequest was caled!"), std::string::npos);
    // The video ran its 5 s to the reward before the player closed it.
    ExpectOneShownAd(client.DataDir(), "rewarded_video", "GetX3Jams", 5.0, 30.0);
    KeepShots({shot});
}

TEST(MapListScenario, ADeveloperCreatesAMapSeesItListedAndDeactivatesIt) {
    NEEDS_BINARIES();
    ServerProcess server;
    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    ASSERT_TRUE(server.AddUser("devon", "password1", "devon@example.com", true));
    ClientRun client;
    client.SetServer(server.Url());
    // Ends in a slash, so the names of fields and buttons are appended directly.
    const std::string tools = "GameScene/UI/MapToolsPanel/Card/";
    const std::string shot = (client.WorkDir() / "map-tools.png").string();
    // The list shows a map's name with its number of cells: 12 rows by 15 columns give "Quarry2
    // 180". The id 5 is fixed because the server starts fresh, so the new map gets the same number
    // on each run. The tools panel is closed to check the list and opened again to deactivate the
    // map by that id.
    const ClientRun::Outcome outcome = client.Play(
        SignIn("devon") +
        "expect-log \"Map Blocks Instatiated: 10000\" 60\n"
        "click GameScene/MapArea/MapsButton\n"
        "click GameScene/UI/MapsListMenu/Card/MapToolsButton\n"
        "type " +
        tools + "NameField Quarry2\ntype " + tools + "RowsField 12\ntype " + tools +
        "ColumnsField 15\nscreenshot " + shot + "\nclick " + tools +
        "CreateButton\n"
        "expect-text \"Map Quarry2 created!\" 20\n"
        "click " +
        tools +
        "CloseButton\n"
        "expect-text \"Quarry2 180\" 20\n"
        "expect-shown " +
        std::string(list) + "/Quarry2_4_id:5\nclick GameScene/UI/MapsListMenu/Card/MapToolsButton\ntype " +
        tools + "DeleteIdField 5\nclick " + tools +
        "DeactivateButton\n"
        "expect-text \"Map 5 deactivated!\" 20\n"
        "expect-hidden " +
        std::string(list) + "/Quarry2_4_id:5 20\nquit\n");
    ASSERT_EQ(outcome.exitCode, 0) << Tail(outcome.err);
    // Reached only after a successful run, since the assertion above leaves the test when the
    // client fails.
    KeepShots({shot});
}

} // namespace
} // namespace pixora
