// Repeats of a state-changing request: the first answer again, applied once.
#include "protocol/records/User.h"
#include "server/http/IdempotencyCache.h"
#include "server/store/Database.h"
#include "tests/server/PlayFixture.h"

#include <atomic>
#include <thread>

namespace pixora::server::test {
namespace {

using Cache = IdempotencyCache;

Cache::Answer Made(int status, std::string body) {
    return {status, "application/json", std::move(body)};
}

TEST(IdempotencyCacheTest, ARepeatGetsTheFirstAnswerWithoutRunningAgain) {
    Cache cache;
    int runs = 0;
    auto handle = [&] { return Made(200, "answer " + std::to_string(++runs)); };
    bool replayed = true;
    EXPECT_EQ(cache.Run("token /mine", "k1", "{}", handle, &replayed).body, "answer 1");
    EXPECT_FALSE(replayed);
    EXPECT_EQ(cache.Run("token /mine", "k1", "{}", handle, &replayed).body, "answer 1");
    EXPECT_TRUE(replayed);
    EXPECT_EQ(runs, 1);
    // Another key, caller or path is another request.
    EXPECT_EQ(cache.Run("token /mine", "k2", "{}", handle).body, "answer 2");
    EXPECT_EQ(cache.Run("other /mine", "k1", "{}", handle).body, "answer 3");
    EXPECT_EQ(cache.Run("token /jam", "k1", "{}", handle).body, "answer 4");
    // The same key with another body is refused, not answered with the first.
    EXPECT_EQ(cache.Run("token /mine", "k1", R"({"x":2})", handle).status, 422);
    EXPECT_EQ(runs, 4);
}

TEST(IdempotencyCacheTest, ServerErrorsAreNotKeptAndEntriesExpireAndAreBounded) {
    double now = 0;
    Cache cache({.maxEntries = 3, .maxBytes = 1 << 20, .ttlSeconds = 60, .waitSeconds = 1},
                [&] { return now; });
    int runs = 0;
    auto failing = [&] { return Made(500 + 0 * ++runs, "broken"); };
    cache.Run("s", "k", "", failing);
    cache.Run("s", "k", "", failing);
    EXPECT_EQ(runs, 2) << "nothing was applied, so the repeat runs";

    auto ok = [&] { return Made(200, std::to_string(++runs)); };
    cache.Run("s", "old", "", ok);
    now = 59;
    EXPECT_EQ(cache.Run("s", "old", "", ok).body, "3");
    now = 61;
    EXPECT_EQ(cache.Run("s", "old", "", ok).body, "4") << "expired";
    for (int i = 0; i < 10; ++i)
        cache.Run("s", "many" + std::to_string(i), "", ok);
    EXPECT_LE(cache.Size(), 3u);
    EXPECT_FALSE(Cache::UsableKey(""));
    EXPECT_FALSE(Cache::UsableKey("with space"));
    EXPECT_FALSE(Cache::UsableKey(std::string(256, 'a')));
    EXPECT_TRUE(Cache::UsableKey("0f8c2e4a-77b1-4d2e-9c61-5d3a2b1c0e9f"));
}

TEST(IdempotencyCacheTest, ARepeatDuringTheFirstWaitsForItsAnswer) {
    Cache cache;
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    auto slow = [&] {
        ++runs;
        while (!release)
            std::this_thread::yield();
        return Made(200, "first");
    };
    std::string firstBody;
    std::thread first([&] { firstBody = cache.Run("s", "k", "", slow).body; });
    while (runs == 0)
        std::this_thread::yield();
    std::string repeatBody;
    std::thread repeat([&] { repeatBody = cache.Run("s", "k", "", slow).body; });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    release = true;
    first.join();
    repeat.join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(firstBody, "first");
    EXPECT_EQ(repeatBody, "first");
}

using IdempotencyApi = PlayFixture;

// Over HTTP: a mine repeated with its key is answered as the first and
// spends one jam; without a key (a server-side retry of another client) the
// request is a new one and refused as the pixel is taken.
TEST_F(IdempotencyApi, AMineRepeatedWithItsKeySpendsOneJam) {
    TestPlayer ann = Register("Ann");
    int jams = Rewards(ann).jam;
    auto [x, y] = CellsWith(1, CellValue::Soil, 1)[0];
    Answer first = Mine(ann, x, y, 1, "tap-1");
    ASSERT_EQ(first.status, 200) << first.body;
    Answer repeat = Mine(ann, x, y, 1, "tap-1");
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(repeat.body, first.body);
    // Both say what they are; only the repeat says it is one.
    EXPECT_EQ(first.Header("Content-Type"), "application/json");
    EXPECT_EQ(repeat.Header("Content-Type"), "application/json");
    EXPECT_EQ(first.Header("Idempotent-Replayed"), "");
    EXPECT_EQ(repeat.Header("Idempotent-Replayed"), "true");
    EXPECT_EQ(Rewards(ann).jam, jams - 1);
    EXPECT_EQ(Mine(ann, x, y, 1, "tap-2").status, 409);
    EXPECT_EQ(Mine(ann, x, y, 1, "bad key").status, 400);
    // Another player's token with the same key is another caller.
    TestPlayer bob = Register("Bob");
    auto other = CellsWith(1, CellValue::Soil, 2)[1];
    EXPECT_EQ(Mine(bob, other.first, other.second, 1, "tap-1").status, 200);
}

// The kept answers are in the store: after a restart a repeat is answered as
// the first was, and the store holds neither the callers' tokens nor the new
// ones that registration and sign-in answer with.
TEST_F(IdempotencyApi, KeptAnswersOutliveARestartAndHoldNoToken) {
    const std::string registration = R"({"username":"Ann","password":"password1","email":"ann@example.com"})";
    Answer registered = Post(PathOf(Endpoint::Register), registration, {}, "join-1");
    ASSERT_EQ(registered.status, 200) << registered.body;
    User ann;
    ASSERT_TRUE(RecordJson::Read(registered.body, ann));
    Answer signedIn =
        Post(PathOf(Endpoint::Login), R"({"credential":"Ann","password":"password1"})", {}, "in-1");
    User again;
    ASSERT_TRUE(RecordJson::Read(signedIn.body, again));
    TestPlayer player{ann.id, ann.token, "Ann"};
    auto [x, y] = CellsWith(1, CellValue::Soil, 1)[0];
    Answer mined = Mine(player, x, y, 1, "tap-1");
    ASSERT_EQ(mined.status, 200) << mined.body;

    Stop();
    {
        auto db = Database::Open(databaseAddress, Database::Mode::ReadOnly, Database::Durability::Normal);
        auto rows = db->Prepare("SELECT id, body FROM idempotent_answers");
        int count = 0;
        while (rows->Step()) {
            ++count;
            for (const std::string& column : {rows->Blob(0), rows->Blob(1)})
                for (const std::string& token : {ann.token, again.token}) {
                    EXPECT_EQ(column.find(token), std::string::npos);
                    EXPECT_EQ(column.find(token.substr(0, 16)), std::string::npos);
                }
        }
        EXPECT_EQ(count, 3);
    }
    Start();

    Answer registeredAgain = Post(PathOf(Endpoint::Register), registration, {}, "join-1");
    EXPECT_EQ(registeredAgain.status, 200);
    EXPECT_EQ(registeredAgain.body, registered.body) << "the same account and token, not a taken name";
    EXPECT_EQ(registeredAgain.Header("Idempotent-Replayed"), "true");
    Answer minedAgain = Mine(player, x, y, 1, "tap-1");
    EXPECT_EQ(minedAgain.status, 200);
    EXPECT_EQ(minedAgain.body, mined.body);
    EXPECT_EQ(Rewards(player).jam, 7) << "one jam spent";
    // Another body under the same key is still refused, and another caller's
    // repeat of the same key is a request of its own.
    EXPECT_EQ(Post(PathOf(Endpoint::Register),
                   R"({"username":"Bob","password":"password1","email":"b@example.com"})", {}, "join-1")
                  .status,
              422);
    EXPECT_EQ(Mine(TestPlayer{again.id, again.token, "Ann"}, x, y, 1, "tap-1").status, 409);
}

} // namespace
} // namespace pixora::server::test
