// How many registrations the server takes, per address and in all, and that
// a burst of password hashes never holds up the answers that wait for none.
#include "server/http/RegistrationLimiter.h"
#include "tests/server/ServerFixture.h"

#include <future>
#include <vector>

namespace pixora::server::test {
namespace {

TEST(RegistrationLimiter, CountsPerAddressWithinTheWindowAndInAllAtARate) {
    double now = 100;
    struct Step {
        double at;
        const char* address;
        int wait; // 0: taken
    };
    // Three per address in 60 s; four a second in all.
    const Step steps[] = {
        {100.0, "a", 0}, {100.0, "a", 0}, {100.0, "a", 0},  {100.0, "a", 60}, // the address used its three
        {100.0, "b", 0},                                    // another address is counted apart
        {100.0, "c", 1},                                    // the burst of four is spent
        {100.5, "c", 0},                                    // half a second brings two back
        {100.5, "c", 0}, {100.5, "c", 1}, {130.0, "a", 30}, // still the first window of "a"
        {160.0, "a", 0},                                    // a new window
        {160.0, "b", 0},
    };
    RegistrationLimiter limiter({3, 60, 4}, [&] { return now; });
    for (const Step& step : steps) {
        now = step.at;
        EXPECT_EQ(limiter.Admit(step.address), step.wait) << step.address << " at " << step.at;
    }
}

TEST(RegistrationLimiter, ZeroMeansNoLimit) {
    RegistrationLimiter limiter({0, 60, 0}, [] { return 0.0; });
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(limiter.Admit("a"), 0);
}

class RegistrationLimit : public ServerFixture {
protected:
    RegistrationLimit() { startInSetUp = false; }

    Answer RegisterAs(const std::string& name) {
        return Post(PathOf(Endpoint::Register), R"({"username":")" + name +
                                                    R"(","password":"password1","email":")" + name +
                                                    R"(@example.com"})");
    }
};

TEST_F(RegistrationLimit, BeyondTheLimitIsRefusedWithRetryAfterAndMakesNoAccount) {
    http.registrations = {2, 600, 0};
    Start();
    EXPECT_EQ(RegisterAs("Ann").status, 200);
    EXPECT_EQ(RegisterAs("Bob").status, 200);
    Answer refused = RegisterAs("Cid");
    EXPECT_EQ(refused.status, 429) << refused.body;
    EXPECT_EQ(refused.Header("Retry-After"), "600");
    EXPECT_EQ(Detail(refused), "Too many registrations, try again in 600 s");
    // Nothing of the refused one was kept: its name is still free.
    Answer signIn = Post(PathOf(Endpoint::Login), R"({"credential":"Cid","password":"password1"})");
    EXPECT_EQ(signIn.status, 401) << signIn.body;
    // A request the body rule refuses is not counted (no hash was made).
    http.registrations = {1, 600, 0};
    Stop();
    Start();
    EXPECT_EQ(Post(PathOf(Endpoint::Register), R"({"username":"Dee"})").status, 400);
    EXPECT_EQ(RegisterAs("Dee").status, 200);
}

// Hashes at the real cost, one at a time, on a server with two network
// threads: a queue of registrations (0.1 s each) would hold both threads if
// the hashes ran there. The health check and a sync answer while most of
// them still wait.
TEST_F(RegistrationLimit, AQueueOfPasswordHashesLeavesOtherAnswersWaitingForNone) {
    settings.accounts.fastHashing = false;
    settings.accounts.parallelHashes = 1;
    http.threads = 2;
    http.registrations = {0, 600, 0};
    Start();
    TestPlayer ann = Register("Ann");
    constexpr int queued = 12;
    std::atomic<int> registered{0};
    std::vector<std::future<int>> registrations;
    for (int i = 0; i < queued; ++i)
        registrations.push_back(std::async(std::launch::async, [&, i] {
            httplib::Client own("127.0.0.1", api->Port());
            own.set_read_timeout(30, 0);
            auto result = own.Post(PathOf(Endpoint::Register),
                                   R"({"username":"Queued)" + std::to_string(i) +
                                       R"(","password":"password1","email":"q)" + std::to_string(i) +
                                       R"(@example.com"})",
                                   "application/json");
            ++registered;
            return result ? result->status : 0;
        }));
    // Once the first is in, the others are queued behind one hash at a time.
    while (registered.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Answer health = Get(ApiServer::healthPath);
    EXPECT_EQ(health.status, 200);
    Answer sync = Post(PathOf(Endpoint::Sync), R"({"map_id":1,"map_x":2,"map_y":3})", ann.token);
    EXPECT_EQ(sync.status, 200) << sync.body;
    EXPECT_LT(registered.load(), queued / 2) << "the answers waited for the hashes";
    for (auto& r : registrations)
        EXPECT_EQ(r.get(), 200);
}

} // namespace
} // namespace pixora::server::test
