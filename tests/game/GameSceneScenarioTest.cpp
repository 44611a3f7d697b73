#include "tests/game/GameWorld.h"

#include "protocol/UserDataManager.h"
#include "tests/support/ServerProcess.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <string>
#include <vector>

namespace pixora {
namespace {

constexpr std::string_view topBar = "GameScene/TopBar";
constexpr std::string_view serverError = "GameScene/UI/ServerErrorPanel";

// The token the real server hands out for a sign-in, read as a player's first
// sign-in would store it.
std::string SignInToken(int port, const std::string& name, const std::string& password) {
    httplib::Client client("127.0.0.1", port);
    auto answer = client.Post(
        "/login", R"({"credential":")" + name + R"(","password":")" + password + R"("})", "application/json");
    if (!answer || answer->status != 200)
        return {};
    const std::string& body = answer->body;
    const std::string key = "\"token\":\"";
    size_t start = body.find(key);
    if (start == std::string::npos)
        return {};
    start += key.size();
    return body.substr(start, body.find('"', start) - start);
}

// The game scene against the real server: a stored token leads from the
// sign-in scene to the game scene, whose top bar shows the validated player;
// with the server gone a validation fails after its repeats and the
// server-error panel comes up; with the server back a retry signs in again.
TEST(GameSceneScenarioTest, ValidatesAgainstTheRealServerAndRecoversFromItsAbsence) {
    if (!ServerProcess::BinaryExists())
        GTEST_SKIP() << "no pixora-server binary at " << ServerProcess::Binary();
    ServerProcess server;
    ASSERT_TRUE(server.StartFreshOnKeptPort()) << server.ReadyLine();
    ASSERT_TRUE(server.AddUser("alice", "correct-horse-9", "alice@example.com"));
    std::string token = SignInToken(server.Port(), "alice", "correct-horse-9");
    ASSERT_FALSE(token.empty());

    GameWorld game(server.Url());
    game.World().EncryptedPrefs().SetString("UserTokenData", token);
    game.World().EncryptedPrefs().SetInt("MapTutorialPassed", 1);
    game.LoadSignIn();
    game.Step(1.0);
    ASSERT_EQ(game.ActiveScene(), GameWorld::gameScene);
    game.Frames(3);
    EXPECT_TRUE(game.User().signedIn);
    EXPECT_EQ(game.TextAt(std::string(topBar) + "/NameArea/UserName"), "alice");
    ASSERT_TRUE(game.User().userData && game.User().userData->rewards);
    EXPECT_EQ(game.TextAt(std::string(topBar) + "/AurCoins/Value"),
              std::to_string(game.User().userData->rewards->coin_aur));
    EXPECT_EQ(game.TextAt(std::string(topBar) + "/LuckyCoins/Value"),
              std::to_string(game.User().userData->rewards->coin_lucky));
    EXPECT_FALSE(game.Shown(serverError));

    // The server goes away; coming back to the app validates, which is
    // repeated three times three seconds apart before the panel shows.
    ASSERT_EQ(server.Signal(SIGTERM), 0);
    game.World().SetFocus(false);
    game.World().SetFocus(true);
    game.Step(8.5);
    EXPECT_FALSE(game.Shown(serverError));
    game.Step(1.0);
    ASSERT_TRUE(game.Shown(serverError));
    EXPECT_FALSE(game.User().signedIn);
    ASSERT_TRUE(game.Ui().errorMess);
    EXPECT_EQ(game.Ui().errorMess->rfind("Uri: ", 0), 0u);
    EXPECT_NE(game.Ui().errorMess->find("validate"), std::string::npos) << *game.Ui().errorMess;
    EXPECT_EQ(game.ActiveScene(), GameWorld::gameScene);

    // Back on the same address: the panel's retry restarts the map world,
    // whose answer takes the panel down, and the top bar's profile button
    // validates, which signs the player in again.
    ASSERT_TRUE(server.Start(server.SamePortArgs())) << server.ReadyLine();
    ASSERT_TRUE(game.World().Click(std::string(serverError) + "/Card/RetryButton"));
    ASSERT_TRUE(game.World().Click(std::string(topBar) + "/ProfileButton"));
    game.Frames(3);
    EXPECT_TRUE(game.User().signedIn);
    EXPECT_EQ(game.TextAt(std::string(topBar) + "/NameArea/UserName"), "alice");
    EXPECT_FALSE(game.Shown(serverError));
    EXPECT_EQ(game.ActiveScene(), GameWorld::gameScene);
}

} // namespace
} // namespace pixora
