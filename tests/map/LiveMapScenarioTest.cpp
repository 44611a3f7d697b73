#include "engine/TimeScale.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/User.h"
#include "tests/support/ClientRun.h"
#include "tests/support/PostgresCluster.h"
#include "tests/support/SeededPlayer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace pixora {
namespace {

constexpr double scale = 10.0;

int64_t UnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

User RegisterAt(httplib::Client& http, const std::string& name, int row, int column) {
    auto reg = http.Post("/register",
                         "{\"username\":\"" + name + "\",\"password\":\"password1\",\"email\":\"" + name +
                             "@example.com\"}",
                         "application/json");
    User user;
    if (!reg || reg->status != 200 || !RecordJson::Read(reg->body, user))
        return {};
    httplib::Headers auth = {{"Authorization", "Bearer " + user.token}};
    const std::string body =
        "{\"map_id\":1,\"map_x\":" + std::to_string(row) + ",\"map_y\":" + std::to_string(column) + "}";
    for (int i = 0; i < 5; ++i)
        if (auto sync = http.Post("/sync", auth, body, "application/json"); !sync || sync->status != 200)
            return {};
    return user;
}

std::string SignIn(const std::string& name) {
    return SeededPlayer::SignInScript(name, 600);
}

// The unix ms of the "Pushed KIND event applied" line, or -1.
int64_t AppliedAt(const std::string& out, const std::string& kind) {
    const std::string head = "Pushed " + kind + " event applied at sync answer ";
    const size_t at = out.find(head);
    if (at == std::string::npos)
        return -1;
    const size_t ms = out.find("unix ms ", at);
    return ms == std::string::npos ? -1 : std::stoll(out.substr(ms + 8));
}

// Both programs run the game clock 10 times as fast: a mining's 60 s pass in
// 6 s, and the script's timeouts are of that clock too.
struct LiveMap : ::testing::Test {
    void SetUp() override {
        if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
            GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
        origin = std::to_string(static_cast<int64_t>(std::floor(UnixMs() / 1000.0)));
        ASSERT_TRUE(server.Start(Scaled(server.FreshArgs()))) << server.ReadyLine();
        Connect(server);
    }

    // The arguments with the shared scaled clock.
    std::vector<std::string> Scaled(std::vector<std::string> args) const {
        for (const std::string& word :
             {std::string("--time-scale"), std::to_string(scale), std::string("--time-origin"), origin})
            args.push_back(word);
        return args;
    }

    // Amy and Ben play on the map; Ben's client watches through `watched`.
    void Connect(ServerProcess& watched) {
        http = std::make_unique<httplib::Client>("127.0.0.1", server.Port());
        amy = RegisterAt(*http, "amy", 10, 10);
        ben = RegisterAt(*http, "ben", 12, 12);
        ASSERT_GT(amy.id, 0);
        ASSERT_GT(ben.id, 0);
        watcher.SetServer(watched.Url());
        watcher.SetExtraArgs({"--time-scale", std::to_string(scale), "--time-origin", origin});
    }

    // Ben's client only watches. Amy steps and digs over the API once Ben's
    // stream is open: Ben's client applies her step (her avatar on the new
    // cell) and her dig's start and end from the stream, long before its
    // next sync could have brought them.
    void WatchAmyStepAndDig() {
        const int digColumn = SoilColumn(10, 12);
        ASSERT_GE(digColumn, 0) << "no soil cell on row 10";
        ClientRun::Outcome watched;
        std::thread watching([&] {
            watched = watcher.Play(SignIn("ben") + "expect-log \"Live map: stream open\" 600\n" +
                                   "wait-event step 300\nexpect-avatar " + std::to_string(amy.id) +
                                   " 10 11 10\nwait-event mine 300\nwait-event mined 300\nquit\n");
        });
        // Amy acts only once Ben's stream is open; the client fails its
        // script (and ends) when no event comes.
        const bool joined = WaitForJoin(ben.id, 90);
        const int64_t stepped = UnixMs();
        auto step =
            http->Post("/sync", AmyAuth(), R"({"map_id":1,"map_x":10,"map_y":11})", "application/json");
        const int64_t dug = UnixMs();
        auto mine = http->Post("/mine_pixel", AmyAuth(),
                               "{\"map_id\":1,\"x\":10,\"y\":" + std::to_string(digColumn) +
                                   ",\"user_id\":" + std::to_string(amy.id) + "}",
                               "application/json");
        watching.join();
        ASSERT_TRUE(joined) << "Ben's stream never opened";
        ASSERT_TRUE(step && step->status == 200);
        ASSERT_TRUE(mine && mine->status == 200) << (mine ? mine->body : "no answer");
        ASSERT_EQ(watched.exitCode, 0)
            << watched.err.substr(watched.err.size() > 3000 ? watched.err.size() - 3000 : 0);
        const int64_t stepSeen = AppliedAt(watched.out, "step");
        const int64_t digSeen = AppliedAt(watched.out, "mine");
        const int64_t endSeen = AppliedAt(watched.out, "mined");
        ASSERT_GT(stepSeen, 0) << watched.out;
        EXPECT_LT(stepSeen - stepped, 250) << "the step took " << stepSeen - stepped << " ms to show";
        EXPECT_LT(digSeen - dug, 250) << "the dig took " << digSeen - dug << " ms to show";
        // A mining lasts 60 s of game time, 6 s here; its end shows within
        // the end watch's look plus the way to the client.
        EXPECT_LT(endSeen - dug, 6000 + 1000) << "the dig's end took " << endSeen - dug << " ms";
        std::printf("step seen after %lld ms, dig start after %lld ms, dig end after %lld ms\n",
                    static_cast<long long>(stepSeen - stepped), static_cast<long long>(digSeen - dug),
                    static_cast<long long>(endSeen - dug));
    }

    // Blocks until the map's stream announces that player's join (a stream
    // of amy's own, which the test then closes).
    bool WaitForJoin(int userId, double seconds) {
        std::atomic<bool> joined = false;
        const std::string wanted = "event: join\ndata: {\"user_id\":" + std::to_string(userId) + "}";
        httplib::Client stream("127.0.0.1", server.Port());
        stream.set_read_timeout(static_cast<time_t>(seconds));
        std::string seen;
        stream.Get("/map_events?map_id=1", {{"Authorization", "Bearer " + amy.token}},
                   [&](const char* data, size_t size) {
                       seen.append(data, size);
                       joined = seen.find(wanted) != std::string::npos;
                       return !joined.load();
                   });
        return joined;
    }

    httplib::Headers AmyAuth() const { return {{"Authorization", "Bearer " + amy.token}}; }

    // The first column from `column` on whose cell of `row` plain soil lies
    // (a fruit cell would be picked up, not mined), or -1.
    int SoilColumn(int row, int column) {
        auto map = http->Post("/map", AmyAuth(), R"({"map_id":1})", "application/json");
        if (!map || map->status != 200)
            return -1;
        const std::string& body = map->body;
        const size_t size = body.find("\"y_size\":");
        const size_t data = body.find("\"data\":\"");
        if (size == std::string::npos || data == std::string::npos)
            return -1;
        const int ySize = std::atoi(body.c_str() + size + 9);
        std::vector<std::string> values;
        std::string value;
        for (size_t i = data + 8; i < body.size() && body[i] != '"'; ++i) {
            if (body[i] == '|') {
                values.push_back(value);
                value.clear();
            } else {
                value += body[i];
            }
        }
        values.push_back(value);
        for (int y = column; y < ySize; ++y)
            if (static_cast<size_t>(row * ySize + y) < values.size() && values[row * ySize + y] == "1")
                return y;
        return -1;
    }

    ServerProcess server;
    std::unique_ptr<httplib::Client> http;
    std::string origin;
    User amy;
    User ben;
    ClientRun watcher;
};

TEST_F(LiveMap, BSeesAStepAndDigWithoutActing) {
    WatchAmyStepAndDig();
}

// Two instances on one PostgreSQL database: Amy acts through the first,
// Ben's client watches through the second.
struct LiveMapTwoInstances : LiveMap {
    void SetUp() override {
        if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
            GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
        PostgresCluster* pg = PostgresCluster::Shared();
        if (!pg)
            GTEST_SKIP() << PostgresCluster::WhyNot();
        const std::string database = pg->NewDatabase();
        origin = std::to_string(static_cast<int64_t>(std::floor(UnixMs() / 1000.0)));
        for (ServerProcess* instance : {&server, &second})
            ASSERT_TRUE(instance->Start(Scaled(
                {"--config", "config/server.toml", "--port", "0", "--host", "127.0.0.1", "--db", database})))
                << instance->ReadyLine();
        Connect(second);
    }

    ServerProcess second;
};

TEST_F(LiveMapTwoInstances, BOnTheSecondSeesAStepAndDigOnTheFirst) {
    WatchAmyStepAndDig();
}

// A server that offers no stream (here: the client asks at a path the server
// does not have): the client says so once, asks no more, and the sync alone
// still shows Amy where she stepped.
TEST_F(LiveMap, WithoutAStreamTheSyncStillBringsTheStep) {
    watcher.SetEnvironment("PIXORA_ENDPOINTS_PATHS_MAP_EVENTS", "no_such_stream");
    ClientRun::Outcome watched;
    std::thread watching([&] {
        watched = watcher.Play(SignIn("ben") + "expect-log \"the server offers no stream (404)\" 600\n" +
                               "expect-avatar " + std::to_string(amy.id) + " 10 11 300\nwait 40\nquit\n");
    });
    auto step = http->Post("/sync", AmyAuth(), R"({"map_id":1,"map_x":10,"map_y":11})", "application/json");
    watching.join();
    ASSERT_TRUE(step && step->status == 200);
    ASSERT_EQ(watched.exitCode, 0) << watched.err.substr(watched.err.size() > 3000 ? watched.err.size() - 3000
                                                                                   : 0);
    EXPECT_EQ(watched.err.find("Live map: stream open"), std::string::npos);
}

} // namespace
} // namespace pixora
