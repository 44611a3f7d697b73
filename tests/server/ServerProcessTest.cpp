// The real binary: the ready line, accounts made on the command line, a
// mining on a scaled clock, SIGTERM, and kill -9 after an acknowledged mine.
#include "tests/support/ServerProcess.h"

#include "server/http/EndpointTable.h"

#include "protocol/records/MinePixelData.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/User.h"
#include "protocol/records/UserRewards.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/support/PostgresCluster.h"
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <random>
#include <thread>

namespace pixora::server::test {
namespace {

// Tests the server as a separate process, reached only through its arguments, output, signals and
// HTTP. Each test has its own folder and database, and the config/ paths are relative, so the
// tests must run from the folder that contains them.
class ServerBinary : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ServerProcess::BinaryExists())
            GTEST_SKIP() << "no server binary at " << ServerProcess::Binary();
        dir = std::filesystem::temp_directory_path() /
              ("pixora-process-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        db = PostgresCluster::StoreForTest(dir / "server.db");
        if (db.empty())
            GTEST_SKIP() << PostgresCluster::WhyNot();
        std::string error;
        auto loaded = EndpointTable::Load("config/endpoints.toml", &error);
        ASSERT_TRUE(loaded) << error;
        endpoints = *loaded;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Every server started with these arguments in one test uses the same database, which is what
    // lets a second process find the data of the first. Port 0 leaves the choice to the system, so
    // the port must be asked from the process after each start.
    std::vector<std::string> Args(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--config", "config/server.toml", "--port", "0", "--db", db};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Makes a new client for each request, so no open connection is carried over from a killed
    // server to its successor. The result is false when no answer came, and must be checked before
    // its status or body is read.
    static httplib::Result Post(int port, const std::string& path, const std::string& body,
                                const std::string& token, const std::string& idempotencyKey = {}) {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(10, 0);
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        if (!idempotencyKey.empty())
            headers.emplace("Idempotency-Key", idempotencyKey);
        return client.Post(path.c_str(), headers, body, "application/json");
    }

    std::string Path(Endpoint e) const { return endpoints.PathOf(e); }

    // Reports a failed sign-in but does not end the test; the caller then goes on with a default
    // User.
    User SignIn(int port, const std::string& name) {
        User user;
        auto res = Post(port, Path(Endpoint::Login),
                        R"({"credential":")" + name + R"(","password":"password1"})", "");
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
        if (res) {
            EXPECT_TRUE(RecordJson::Read(res->body, user));
        }
        return user;
    }

    // The first soil cell of the open 100 x 100 map.
    std::pair<int, int> SoilCell(int port, const std::string& token) {
        auto res = Post(port, Path(Endpoint::Map), R"({"map_id":1})", token);
        if (!res)
            return {-1, -1};
        // The searched text is 8 characters long, so i + 8 is the first character of the cell
        // data.
        size_t i = res->body.find("\"data\":\"");
        std::string data = res->body.substr(i + 8);
        int cell = 0;
        // Cells are divided by '|' and counted from 0, up to the closing quote. The map is stored
        // x by x with 100 cells each: in "0|0|1" the soil is cell 2, giving {0, 2}, and cell 250
        // would give {2, 50}. Without a soil cell the answer is {-1, -1}.
        for (size_t k = 0; k < data.size() && data[k] != '"'; ++k) {
            if (data[k] == '|')
                ++cell;
            else if (data[k] == '1')
                return {cell / 100, cell % 100};
        }
        return {-1, -1};
    }

    std::filesystem::path dir;
    std::string db;
    EndpointTable endpoints = EndpointTable::Defaults();
};

TEST_F(ServerBinary, ReadyLineUsersAndGracefulStop) {
    ServerProcess server;
    std::string out;
    // Adds the account to the database of the ServerProcess object, not to the fixture's db. The
    // later sign-in as Dana works only if StartFresh serves that same database.
    EXPECT_EQ(ServerProcess::RunToEnd({"user", "add", "Dana", "password1", "dana@example.com", "--dev",
                                       "--db", server.DatabasePath()},
                                      &out),
              0)
        << out;
    EXPECT_NE(out.find("added developer Dana"), std::string::npos) << out;
    // The e-mail is a new one, so only the name can be the reason for the refusal.
    EXPECT_FALSE(server.AddUser("Dana", "password1", "d2@example.com")) << "a taken name is refused";
    EXPECT_FALSE(server.AddUser("Al", "password1", "al@example.com"))
        << "the name rules hold on the command line";

    ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    EXPECT_EQ(server.ReadyLine(), "listening on http://127.0.0.1:" + std::to_string(server.Port()) + "/");
    EXPECT_EQ(server.Url(), "http://127.0.0.1:" + std::to_string(server.Port()) + "/");
    User dana = SignIn(server.Port(), "Dana");
    EXPECT_TRUE(dana.dev);
    // Code 0 means the process handled the signal and ended by itself; one killed by SIGTERM,
    // which is 15, would give 128 + 15 = 143.
    EXPECT_EQ(server.Signal(SIGTERM), 0) << "SIGTERM stops the server cleanly";
}

TEST_F(ServerBinary, KillAfterAnAcknowledgedMineKeepsThePixel) {
    ASSERT_EQ(
        ServerProcess::RunToEnd({"user", "add", "Ann", "password1", "ann@example.com", "--db", db}, nullptr),
        0);
    // Declared outside the block because the second server is checked against the cell, token,
    // request and answer of the first.
    std::pair<int, int> cell;
    User first;
    std::string mine, firstAnswer;
    {
        ServerProcess server;
        ASSERT_TRUE(server.Start(Args()));
        first = SignIn(server.Port(), "Ann");
        cell = SoilCell(server.Port(), first.token);
        mine = R"({"user_id":)" + std::to_string(first.id) + R"(,"map_id":1,"x":)" +
               std::to_string(cell.first) + R"(,"y":)" + std::to_string(cell.second) + "}";
        // The key "tap-1" marks this request. The repeat after the restart sends the same key,
        // body and token, so the server can recognise it.
        auto mined = Post(server.Port(), Path(Endpoint::MinePixel), mine, first.token, "tap-1");
        ASSERT_TRUE(mined && mined->status == 200) << (mined ? mined->body : "no answer");
        firstAnswer = mined->body;
        // SIGKILL cannot be caught, so no shutdown code runs: whatever the next server finds had
        // been stored while the first was still running. The signal is 9, which makes the expected
        // code 137.
        EXPECT_EQ(server.Signal(SIGKILL), 128 + SIGKILL);
    }
    ServerProcess again;
    ASSERT_TRUE(again.Start(Args()));
    // The client's repeat of the acknowledged mine gets its answer again.
    auto repeat = Post(again.Port(), Path(Endpoint::MinePixel), mine, first.token, "tap-1");
    ASSERT_TRUE(repeat);
    // The token dates from before the kill, so this also shows that a sign-in outlives the
    // process.
    EXPECT_EQ(repeat->status, 200) << repeat->body;
    EXPECT_EQ(repeat->body, firstAnswer);
    // The header tells a stored answer from a second mining that happens to return the same text.
    EXPECT_EQ(repeat->get_header_value("Idempotent-Replayed"), "true");
    User ann = SignIn(again.Port(), "Ann");
    auto pixels = Post(again.Port(), Path(Endpoint::MinedPixels), R"({"map_id":1})", ann.token);
    ASSERT_TRUE(pixels && pixels->status == 200);
    MinedPixelsOnMap list;
    ASSERT_TRUE(RecordJson::Read(pixels->body, list));
    // Exactly one pixel: the mine was not lost in the kill, and the repeat did not add another.
    ASSERT_EQ(list.pixels.size(), 1u);
    EXPECT_EQ(list.pixels[0].x, cell.first);
    EXPECT_EQ(list.pixels[0].y, cell.second);
    EXPECT_EQ(list.pixels[0].user_id, ann.id);
    auto rewards = Post(again.Port(), Path(Endpoint::Rewards),
                        R"({"user_id":)" + std::to_string(ann.id) + "}", ann.token);
    UserRewards counters;
    ASSERT_TRUE(rewards && RecordJson::Read(rewards->body, counters));
    // Read after the repeat, so a jam given back by the kill or spent again by the repeat would
    // both show.
    EXPECT_EQ(counters.jam, 7) << "the spent jam stays spent";
}

TEST_F(ServerBinary, MiningEndsOnTheScaledClock) {
    ASSERT_EQ(
        ServerProcess::RunToEnd({"user", "add", "Ann", "password1", "ann@example.com", "--db", db}, nullptr),
        0);
    using namespace std::chrono;
    // Seconds since the Unix epoch. Used as the origin, it makes game time start at the present
    // and run ahead from there: half a real second later the game clock stands at origin + 30.
    double origin = duration<double>(system_clock::now().time_since_epoch()).count();
    ServerProcess server;
    // 60 game seconds pass in one real second.
    ASSERT_TRUE(server.Start(Args({"--time-scale", "60", "--time-origin", std::to_string(origin)})));
    User ann = SignIn(server.Port(), "Ann");
    std::pair<int, int> cell = SoilCell(server.Port(), ann.token);
    auto mined = Post(server.Port(), Path(Endpoint::MinePixel),
                      R"({"user_id":)" + std::to_string(ann.id) + R"(,"map_id":1,"x":)" +
                          std::to_string(cell.first) + R"(,"y":)" + std::to_string(cell.second) + "}",
                      ann.token);
    ASSERT_TRUE(mined && mined->status == 200);
    MinePixelData started;
    ASSERT_TRUE(RecordJson::Read(mined->body, started));
    double realNow = duration<double>(system_clock::now().time_since_epoch()).count();
    // The tolerance is in game seconds, so 30 is half a real second. It has to cover the length of
    // the mining and the time between the server's reading of the clock and this one.
    EXPECT_NEAR(started.finish, origin + (realNow - origin) * 60, 30) << "finish is on the scaled clock";

    bool ended = false;
    // The limit uses the steady clock, which changes to the system time do not move. 15 real
    // seconds are 900 game seconds, and each pause of 100 ms lets 6 of them pass.
    auto deadline = steady_clock::now() + seconds(15);
    while (!ended && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(100));
        auto pixels = Post(server.Port(), Path(Endpoint::MinedPixels), R"({"map_id":1})", ann.token);
        MinedPixelsOnMap list;
        // A failed request or a pixel still being mined just leads to another round; only the
        // deadline ends the wait without success.
        if (pixels && RecordJson::Read(pixels->body, list) && list.pixels.size() == 1 &&
            !list.pixels[0].mining) {
            ended = true;
            // The reward is looked at only once the mining has ended, and both levels are checked
            // before they are followed.
            ASSERT_TRUE(list.pixels[0].content && list.pixels[0].content->reward);
            EXPECT_FALSE(list.pixels[0].content->reward->name.empty());
        }
    }
    EXPECT_TRUE(ended) << "the mining did not end within 15 s at 60x";
}

TEST_F(ServerBinary, ServesHttpsWithCertificateAndKey) {
    std::string cert = (dir / "cert.pem").string();
    std::string key = (dir / "key.pem").string();
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext "
                       "subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
                       key + " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "no openssl to make a test certificate";

    ServerProcess server;
    ASSERT_TRUE(server.Start(Args({"--cert", cert, "--key", key}))) << server.ReadyLine();
    EXPECT_EQ(server.Url(), "https://127.0.0.1:" + std::to_string(server.Port()) + "/");
    httplib::SSLClient client("127.0.0.1", server.Port());
    // The certificate is self-signed, so it serves as its own authority.
    client.set_ca_cert_path(cert.c_str());
    client.enable_server_certificate_verification(true);
    auto health = client.Get("/health");
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    // Sent without a token: 401 shows that the request came through TLS to the account check.
    auto unauthenticated = client.Get(Path(Endpoint::Validate).c_str());
    ASSERT_TRUE(unauthenticated);
    EXPECT_EQ(unauthenticated->status, 401);
    EXPECT_EQ(server.Signal(SIGTERM), 0);

    std::string out;
    EXPECT_NE(ServerProcess::RunToEnd(Args({"--cert", cert, "--key", cert}), &out), 0)
        << "a key that is no key";
    EXPECT_NE(ServerProcess::RunToEnd(Args({"--cert", cert}), &out), 0) << "a certificate without its key";
}

// SIGHUP rereads the settings file: a new content folder is served, and a
// file that does not read leaves the server as it was.
TEST_F(ServerBinary, HangupRereadsTheSettingsFile) {
    const std::filesystem::path published = dir / "published";
    std::filesystem::create_directories(published);
    std::ofstream(published / "manifest.json") << R"({"content_version":"3"})";
    const std::string settings = (dir / "server.toml").string();
    // The stream closes at the end of the statement, so the whole text is in the file before the
    // signal is sent.
    auto write = [&](const std::string& text) { std::ofstream(settings) << text; };
    // This folder is never created, so the manifest is missing at first and the later 200 can only
    // come from the reload.
    write("[content]\ndir = \"" + (dir / "nothing").string() + "\"\n");

    ServerProcess server;
    ASSERT_TRUE(server.Start({"--config", settings, "--port", "0", "--db", db})) << server.ReadyLine();
    httplib::Client client("127.0.0.1", server.Port());
    client.set_read_timeout(5, 0);
    auto manifestStatus = [&] {
        auto res = client.Get("/content/manifest");
        return res ? res->status : 0;
    };
    // The signal returns before the file has been read again, so this asks up to 100 times, 50 ms
    // apart, about 5 seconds. It returns the status of one last request, so a failure shows what
    // the server really answers.
    auto waitFor = [&](int status) {
        for (int i = 0; i < 100 && manifestStatus() != status; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return manifestStatus();
    };
    EXPECT_EQ(manifestStatus(), 404);
    write("[content]\ndir = \"" + published.string() + "\"\n");
    kill(server.Pid(), SIGHUP);
    EXPECT_EQ(waitFor(200), 200) << "the reloaded folder is served";

    // The missing bracket makes the file invalid TOML. It names the empty place again, so taking
    // over any of it would turn the 200 back into 404.
    write("[content\ndir = \"" + (dir / "nothing").string() + "\"\n");
    kill(server.Pid(), SIGHUP);
    // The status should stay as it is, so there is no change to wait for: waitFor(200) would
    // return at once, perhaps before the reload. The fixed pause gives the server time to read the
    // file.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(manifestStatus(), 200) << "a broken file changes nothing";
    EXPECT_EQ(server.Signal(SIGTERM), 0);
}

} // namespace
} // namespace pixora::server::test
