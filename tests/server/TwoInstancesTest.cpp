// Two server processes' worth of game (store, rules, HTTP) on one PostgreSQL
// database, as behind a load balancer: each sees the players of the other,
// and the rules that must not race hold across them.
#include "protocol/records/Maps.h"
#include "protocol/records/User.h"
#include "tests/server/EventStream.h"
#include "tests/server/PlayFixture.h"
#include "tests/support/PostgresCluster.h"

#include <libpq-fe.h>

#include <atomic>
#include <barrier>

namespace pixora::server::test {
namespace {

class TwoInstances : public PlayFixture {
protected:
    void SetUp() override {
        if (!PostgresCluster::TestsUsePostgres())
            GTEST_SKIP() << "runs with the PostgreSQL store";
        PlayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        secondStore = std::make_unique<Store>(StoreOptions{databaseAddress});
        secondGame = std::make_unique<Game>(
            *secondStore, settings, [this] { return clock.Now(); }, *random);
        second = std::make_unique<ApiServer>(*secondGame, endpoints, http);
        std::string error;
        ASSERT_TRUE(second->Bind(&error)) << error;
        secondServing = std::thread([this] { second->Run(); });
    }
    void TearDown() override {
        if (second)
            second->Stop();
        if (secondServing.joinable())
            secondServing.join();
        second.reset();
        secondGame.reset();
        secondStore.reset();
        PlayFixture::TearDown();
    }

    // A POST through one of the two instances, on a connection of its own.
    Answer PostTo(int instance, const std::string& path, const std::string& body, const std::string& token,
                  const std::string& idempotencyKey = {}) {
        httplib::Client own("127.0.0.1", instance == 0 ? api->Port() : second->Port());
        own.set_read_timeout(20, 0);
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        if (!idempotencyKey.empty())
            headers.emplace("Idempotency-Key", idempotencyKey);
        auto res = own.Post(path.c_str(), headers, body, "application/json");
        return res ? Answer{res->status, res->body, res->headers} : Answer{0, "transport error"};
    }
    Answer MineThrough(int instance, const TestPlayer& p, int x, int y) {
        return PostTo(instance, PathOf(Endpoint::MinePixel),
                      R"({"user_id":)" + std::to_string(p.id) + R"(,"map_id":1,"x":)" + std::to_string(x) +
                          R"(,"y":)" + std::to_string(y) + "}",
                      p.token);
    }
    SyncData SyncThrough(int instance, const TestPlayer& p, int x, int y) {
        return Read<SyncData>(
            PostTo(instance, PathOf(Endpoint::Sync),
                   R"({"map_id":1,"map_x":)" + std::to_string(x) + R"(,"map_y":)" + std::to_string(y) + "}",
                   p.token));
    }

    // Runs a and b on two threads that start them at the same moment.
    template <class A, class B> static void AtOnce(A&& a, B&& b) {
        std::barrier start(2);
        std::thread first([&] {
            start.arrive_and_wait();
            a();
        });
        std::thread other([&] {
            start.arrive_and_wait();
            b();
        });
        first.join();
        other.join();
    }

    std::unique_ptr<Store> secondStore;
    std::unique_ptr<Game> secondGame;
    std::unique_ptr<ApiServer> second;
    std::thread secondServing;
};

TEST_F(TwoInstances, PlayersOnEitherSeeEachOther) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    SyncThrough(0, ann, 4, 5);
    SyncData seen = SyncThrough(1, bob, 7, 8);
    EXPECT_EQ(seen.users_online, "2");
    ASSERT_EQ(seen.users_on_current_map.size(), 2u);
    EXPECT_EQ(seen.users_on_current_map[0].user_id, ann.id);
    EXPECT_EQ(seen.users_on_current_map[0].map_pos.back(), (UserPosCoordinates{4, 5}));
    // Ann synced only through the other instance: her name comes from the accounts.
    EXPECT_EQ(seen.users_on_current_map[0].username, ann.name);
    clock.Advance(1);
    SyncData back = SyncThrough(0, ann, 4, 6);
    ASSERT_EQ(back.users_on_current_map.size(), 2u);
    EXPECT_EQ(back.users_on_current_map[1].user_id, bob.id);
    EXPECT_EQ(back.users_on_current_map[1].map_pos.back(), (UserPosCoordinates{7, 8}));
    // Either instance may store the "last online" times of the sightings.
    EXPECT_NO_THROW(secondGame->sync.PersistPresence());
    EXPECT_NO_THROW(game->sync.PersistPresence());
}

// Two players tap the same cell at once, one through each instance: exactly
// one gets it, and exactly one jam is spent.
TEST_F(TwoInstances, OnePixelIsMinedOnceAcrossInstances) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    const int before = Rewards(ann).jam + Rewards(bob).jam;
    constexpr size_t rounds = 6;
    const std::vector<std::pair<int, int>> cells = CellsWith(1, CellValue::Soil, rounds);
    int won = 0;
    for (const auto& [x, y] : cells) {
        Answer answers[2];
        AtOnce([&] { answers[0] = MineThrough(0, ann, x, y); },
               [&] { answers[1] = MineThrough(1, bob, x, y); });
        const int wins = (answers[0].status == 200) + (answers[1].status == 200);
        EXPECT_EQ(wins, 1) << answers[0].status << " " << answers[0].body << " / " << answers[1].status << " "
                           << answers[1].body;
        for (const Answer& answer : answers) {
            if (answer.status != 200) {
                EXPECT_EQ(answer.status, 409) << answer.body;
            }
        }
        won += wins;
    }
    EXPECT_EQ(Rewards(ann).jam + Rewards(bob).jam, before - won);
}

// A player with one jam taps two cells at once through both instances: one
// mining starts, the other is refused, and the jam is spent once.
TEST_F(TwoInstances, OneJamIsSpentOnceAcrossInstances) {
    TestPlayer ann = Register("Ann");
    const std::vector<std::pair<int, int>> cells = CellsWith(1, CellValue::Soil, 16);
    // Spend all jams but one.
    size_t next = 0;
    while (Rewards(ann).jam > 1) {
        ASSERT_EQ(Mine(ann, cells[next].first, cells[next].second).status, 200);
        ++next;
    }
    Answer answers[2];
    AtOnce([&] { answers[0] = MineThrough(0, ann, cells[next].first, cells[next].second); },
           [&] { answers[1] = MineThrough(1, ann, cells[next + 1].first, cells[next + 1].second); });
    EXPECT_EQ((answers[0].status == 200) + (answers[1].status == 200), 1)
        << answers[0].body << " / " << answers[1].body;
    EXPECT_EQ(Rewards(ann).jam, 0);
}

// Two players tap the same fruit at once, one through each instance: one of
// them takes it (the other finds soil and mines it, or is refused), and the
// fruit is counted once.
TEST_F(TwoInstances, OneFruitIsTakenOnceAcrossInstances) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    const int before = Rewards(ann).fruit + Rewards(bob).fruit;
    int taken = 0;
    for (const auto& [x, y] : CellsWith(1, CellValue::Fruit, 4)) {
        Answer answers[2];
        AtOnce([&] { answers[0] = MineThrough(0, ann, x, y); },
               [&] { answers[1] = MineThrough(1, bob, x, y); });
        int pickups = 0;
        for (const Answer& answer : answers) {
            if (answer.status != 200) {
                EXPECT_EQ(answer.status, 409) << answer.body;
                continue;
            }
            const MinePixelData pixel = Read<MinePixelData>(answer);
            if (!pixel.mining && pixel.content && pixel.content->reward &&
                pixel.content->reward->name == "Fruit") {
                ++pickups;
                taken += pixel.content->quantity;
            }
        }
        EXPECT_EQ(pickups, 1) << answers[0].body << " / " << answers[1].body;
    }
    EXPECT_EQ(Rewards(ann).fruit + Rewards(bob).fruit, before + taken);
}

// Ann's minings end; her sync and Bob's, through the two instances at once,
// both find them due. Each is settled once: her coins and the map's totals
// moved by exactly the rewards her pixels show.
TEST_F(TwoInstances, EndedMiningsAreSettledOnceAcrossInstances) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    const UserRewards before = Rewards(ann);
    const SyncData mapBefore = SyncThrough(1, bob, 2, 2);
    ASSERT_TRUE(mapBefore.map_rewards && mapBefore.map_rewards->coin_aur &&
                mapBefore.map_rewards->coin_lucky);
    const std::vector<std::pair<int, int>> cells = CellsWith(1, CellValue::Soil, 8);
    for (const auto& [x, y] : cells)
        ASSERT_EQ(MineThrough(0, ann, x, y).status, 200);
    clock.Advance(60.0 * static_cast<double>(cells.size()) + 1);
    AtOnce([&] { SyncThrough(0, ann, 3, 3); }, [&] { SyncThrough(1, bob, 2, 3); });
    int aur = 0, lucky = 0;
    for (const MinePixelData& pixel : MinedPixels(ann)) {
        ASSERT_FALSE(pixel.mining);
        ASSERT_TRUE(pixel.content && pixel.content->reward);
        if (pixel.content->reward->name == "Aur Coin")
            aur += pixel.content->quantity;
        else if (pixel.content->reward->name == "Lucky Coin")
            lucky += pixel.content->quantity;
    }
    const UserRewards after = Rewards(ann);
    EXPECT_EQ(after.coin_aur, before.coin_aur + aur);
    EXPECT_EQ(after.coin_lucky, before.coin_lucky + lucky);
    const SyncData mapAfter = SyncThrough(1, bob, 2, 4);
    ASSERT_TRUE(mapAfter.map_rewards && mapAfter.map_rewards->coin_aur && mapAfter.map_rewards->coin_lucky);
    EXPECT_EQ(mapAfter.map_rewards->coin_aur->left, mapBefore.map_rewards->coin_aur->left - aur);
    EXPECT_EQ(mapAfter.map_rewards->coin_lucky->left, mapBefore.map_rewards->coin_lucky->left - lucky);
}

// Failed sign-ins count together whichever instance they reach.
TEST_F(TwoInstances, SignInFailuresCountAcrossInstances) {
    Register("Ann");
    auto signIn = [&](int instance, const std::string& password) {
        return PostTo(instance, PathOf(Endpoint::Login),
                      R"({"credential":"Ann","password":")" + password + R"("})", "");
    };
    for (int i = 0; i < settings.accounts.failuresPerAccount; ++i)
        EXPECT_EQ(signIn(i % 2, "wrong-password").status, 401);
    EXPECT_EQ(signIn(0, "password1").status, 429);
    EXPECT_EQ(signIn(1, "password1").status, 429);
    // Guesses at once at both instances: no more are checked than the limit.
    Register("Bob");
    std::atomic<int> checked{0};
    std::vector<std::thread> guesses;
    std::barrier start(20);
    for (int i = 0; i < 20; ++i)
        guesses.emplace_back([&, i] {
            start.arrive_and_wait();
            Answer answer =
                PostTo(i % 2, PathOf(Endpoint::Login), R"({"credential":"Bob","password":"guess"})", "");
            if (answer.status == 401)
                ++checked;
            else
                EXPECT_EQ(answer.status, 429) << answer.body;
        });
    for (std::thread& t : guesses)
        t.join();
    EXPECT_EQ(checked, settings.accounts.failuresPerAccount);
}

// A password change through one instance signs the other devices out on
// both at once.
TEST_F(TwoInstances, APasswordChangeSignsOtherDevicesOutEverywhere) {
    TestPlayer ann = Register("Ann");
    const std::string otherDevice =
        Read<User>(PostTo(1, PathOf(Endpoint::Login), R"({"credential":"Ann","password":"password1"})", ""))
            .token;
    ASSERT_EQ(SyncThrough(1, {ann.id, otherDevice, "Ann"}, 4, 5).users_online, "1");
    Answer changed = PostTo(0, PathOf(Endpoint::ChangePassword),
                            R"({"credential":"Ann","password":"password1","new_password":"newpassword",)"
                            R"("confirm_new_password":"newpassword"})",
                            ann.token);
    ASSERT_EQ(changed.status, 200) << changed.body;
    for (int instance : {0, 1}) {
        const std::string sync = PathOf(Endpoint::Sync);
        EXPECT_EQ(PostTo(instance, sync, R"({"map_id":1,"map_x":4,"map_y":6})", otherDevice).status, 401)
            << "instance " << instance;
        EXPECT_EQ(PostTo(instance, sync, R"({"map_id":1,"map_x":4,"map_y":6})", ann.token).status, 200)
            << "instance " << instance;
    }
}

// A repeat of a mine that reaches the other instance gets the first answer
// and spends no second jam.
TEST_F(TwoInstances, ARepeatOnTheOtherInstanceGetsTheFirstAnswer) {
    TestPlayer ann = Register("Ann");
    const auto [x, y] = CellsWith(1, CellValue::Soil, 1)[0];
    const std::string body = R"({"user_id":)" + std::to_string(ann.id) + R"(,"map_id":1,"x":)" +
                             std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}";
    const int jams = Rewards(ann).jam;
    Answer first = PostTo(0, PathOf(Endpoint::MinePixel), body, ann.token, "tap-1");
    ASSERT_EQ(first.status, 200) << first.body;
    Answer repeat = PostTo(1, PathOf(Endpoint::MinePixel), body, ann.token, "tap-1");
    EXPECT_EQ(repeat.status, 200) << repeat.body;
    EXPECT_EQ(repeat.body, first.body);
    EXPECT_EQ(Rewards(ann).jam, jams - 1);
    EXPECT_EQ(PostTo(1, PathOf(Endpoint::MinePixel), body + " ", ann.token, "tap-1").status, 422)
        << "the same key with another body is refused";
}

// The same request with the same key reaches both instances at once (a
// client's repeat racing its first): it is applied once, and both get the
// first answer, the repeat marked as one.
TEST_F(TwoInstances, TheSameKeyAtBothInstancesAtOnceIsAppliedOnce) {
    TestPlayer ann = Register("Ann");
    TestPlayer dev = Register("Dev", true);
    const auto mapCount = [&] {
        return Read<Maps>(PostTo(0, PathOf(Endpoint::Maps), R"({"status":"true"})", dev.token)).maps.size();
    };
    const size_t mapsBefore = mapCount();
    const int jamsBefore = Rewards(ann).jam;
    const int fruitBefore = Rewards(ann).fruit;
    const std::vector<std::pair<int, int>> fruits = CellsWith(1, CellValue::Fruit, 3);
    struct Case {
        std::string path, body, token;
    };
    std::vector<Case> cases;
    for (const auto& [x, y] : fruits)
        cases.push_back({PathOf(Endpoint::MinePixel),
                         R"({"user_id":)" + std::to_string(ann.id) + R"(,"map_id":1,"x":)" +
                             std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}",
                         ann.token});
    for (int i = 0; i < 3; ++i)
        cases.push_back(
            {PathOf(Endpoint::MapCreate), R"({"name":"Dunes","x_size":4,"y_size":4,"users":1})", dev.token});
    cases.push_back({PathOf(Endpoint::Register),
                     R"({"username":"Cid","password":"password1","email":"cid@example.com"})", ""});
    int round = 0;
    for (const Case& c : cases) {
        const std::string key = "same-" + std::to_string(++round);
        Answer answers[2];
        AtOnce([&] { answers[0] = PostTo(0, c.path, c.body, c.token, key); },
               [&] { answers[1] = PostTo(1, c.path, c.body, c.token, key); });
        EXPECT_EQ(answers[0].status, 200) << c.path << " " << answers[0].body;
        EXPECT_EQ(answers[1].status, 200) << c.path << " " << answers[1].body;
        EXPECT_EQ(answers[0].body, answers[1].body) << c.path;
        EXPECT_EQ((answers[0].Header("Idempotent-Replayed") == "true") +
                      (answers[1].Header("Idempotent-Replayed") == "true"),
                  1)
            << c.path;
    }
    EXPECT_EQ(mapCount(), mapsBefore + 3) << "one map per key";
    EXPECT_EQ(Rewards(ann).jam, jamsBefore) << "no soil mining started after a fruit was taken";
    EXPECT_GT(Rewards(ann).fruit, fruitBefore);
    for (const auto& [x, y] : fruits)
        EXPECT_EQ(CellValueAt(1, x, y), static_cast<int>(CellValue::Soil));
}

// What one player does through one instance reaches the streams held by
// both, under the same id: the map's sequence is shared.
TEST_F(TwoInstances, EventsReachTheStreamsOfBothInstances) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    EventStream onFirst(api->Port(), ann.token);
    // Ann's stream is open before Bob's join is raised.
    ASSERT_NE(onFirst.WaitFor("join"), "");
    EventStream onSecond(second->Port(), bob.token);
    ASSERT_NE(onSecond.WaitFor("join\ndata: {\"user_id\":" + std::to_string(bob.id) + "}"), "");
    ASSERT_NE(onFirst.WaitFor("join\ndata: {\"user_id\":" + std::to_string(bob.id) + "}"), "")
        << "Bob's join, raised on the second instance, reaches the first";
    SyncThrough(0, ann, 4, 5);
    const std::string step = "step\ndata: {\"user_id\":" + std::to_string(ann.id) + ",\"x\":4,\"y\":5}";
    const std::string seenThere = onSecond.WaitFor(step);
    ASSERT_NE(seenThere, "") << onSecond.Text();
    EXPECT_EQ(onFirst.WaitFor(step), seenThere) << "one id for the event on both instances";
    const auto [x, y] = CellsWith(1, CellValue::Soil, 1)[0];
    ASSERT_EQ(MineThrough(0, ann, x, y).status, 200);
    const std::string mine = onSecond.WaitFor("mine\ndata: {");
    EXPECT_NE(mine, "") << onSecond.Text();
    EXPECT_EQ(onFirst.WaitFor("mine\ndata: {"), mine);
}

// The listening connection of each instance is cut: each makes it again,
// its streams are told to resync, and later events still pass between them.
TEST_F(TwoInstances, ALostListenerComesBackWithAResync) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    EventStream onSecond(second->Port(), bob.token);
    ASSERT_NE(onSecond.WaitFor("join"), "");
    pg_conn* admin = PQconnectdb(databaseAddress.c_str());
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
    pg_result* cut = PQexec(admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                   "WHERE application_name = 'pixora live events'");
    EXPECT_EQ(PQntuples(cut), 2) << "one listening connection per instance";
    PQclear(cut);
    PQfinish(admin);
    EXPECT_NE(onSecond.WaitFor("resync"), "") << onSecond.Text();
    // Events raised before the first instance listens again may be lost;
    // one of the steps gets through once it does.
    std::string seen;
    for (int y = 1; y <= 40 && seen.empty(); ++y) {
        SyncThrough(0, ann, 6, y);
        seen = onSecond.WaitFor("step\ndata: {\"user_id\":" + std::to_string(ann.id), 0.25);
    }
    EXPECT_NE(seen, "") << onSecond.Text();
}

} // namespace
} // namespace pixora::server::test
