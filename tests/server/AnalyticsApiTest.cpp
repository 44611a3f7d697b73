/*
 * Posts analytics batches over HTTP to a running server and then reads the store directly, so both
 * the answer and the rows really kept are checked. Event and BatchOf build the request bodies, and
 * RecordJson is used again to read a stored event back. The flood and thread tests compare the
 * statuses they count with the number of stored rows. The limiter test at the end needs no server:
 * it drives AnalyticsLimiter alone and passes the time in by hand.
 */
#include "protocol/records/AnalyticsBatch.h"
#include "protocol/records/RecordJson.h"
#include "server/game/AnalyticsLimiter.h"
#include "server/store/Store.h"
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace pixora::server::test {
namespace {

using AnalyticsApiTest = ServerFixture;

AnalyticsEvent Event(std::string kind, std::string placement = "JoinMap") {
    AnalyticsEvent e;
    e.kind = std::move(kind);
    e.user_id = "anna|ID:1";
    e.action = "shown";
    e.placement = std::move(placement);
    return e;
}

std::string BatchOf(std::vector<AnalyticsEvent> events) {
    return RecordJson::Write(AnalyticsBatch{std::move(events)});
}

TEST_F(AnalyticsApiTest, StoresABatchWithoutATokenInOrder) {
    Answer answer = Post("/analytics", BatchOf({Event("ad", "first"), Event("resource", "second")}));
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body, R"({"stored":2})");
    // Asks for up to ten rows though two were sent, so a stray extra row would fail the size
    // check.
    auto rows = store->Read([](StoreSession& s) { return s.analytics.Latest(10); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, "ad");
    EXPECT_EQ(rows[1].userId, "anna|ID:1");
    AnalyticsEvent back;
    // The row holds the whole event as JSON text beside fields such as kind and userId. Placement
    // is checked by reading that text back.
    ASSERT_TRUE(RecordJson::Read(rows[0].event, back));
    EXPECT_EQ(back.placement, "first");
}

TEST_F(AnalyticsApiTest, RefusesABadBatchWhole) {
    std::vector<AnalyticsEvent> tooMany(AnalyticsService::maxBatch + 1, Event("ad"));
    // Each body breaks one rule. The unknown kind comes after a good "ad" event, so the final
    // count of 0 also shows that the good part of a bad batch is not kept.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", BatchOf({})},
        {"unknown kind", BatchOf({Event("ad"), Event("shell")})},
        {"long text", BatchOf({Event("ad", std::string(AnalyticsService::maxTextBytes + 1, 'x'))})},
        {"too many", BatchOf(tooMany)},
        {"not a batch", R"({"events":"ad"})"},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Post("/analytics", body).status, 400);
    }
    EXPECT_EQ(store->Read([](StoreSession& s) { return s.analytics.Count(); }), 0);
}

// A flood from one address is refused (and stores nothing) once its burst is
// spent, until its allowance comes back with time.
TEST_F(AnalyticsApiTest, AFloodFromOneAddressIsRefusedUntilItsAllowanceReturns) {
    const std::string batch = BatchOf({Event("ad")});
    int taken = 0, refused = 0;
    // The split of 20 taken and 10 refused is exact only while no allowance comes back, so time
    // must not move inside this loop.
    for (int i = 0; i < 30; ++i) {
        const int status = Post("/analytics", batch).status;
        taken += status == 200;
        refused += status == 429;
    }
    EXPECT_EQ(taken, 20);
    EXPECT_EQ(refused, 10);
    // One second gives back two batches: two posts pass and the third is refused. With one event
    // in each batch, 20 + 2 = 22 rows are stored.
    clock.Advance(1);
    EXPECT_EQ(Post("/analytics", batch).status, 200);
    EXPECT_EQ(Post("/analytics", batch).status, 200);
    EXPECT_EQ(Post("/analytics", batch).status, 429);
    EXPECT_EQ(store->Read([](StoreSession& s) { return s.analytics.Count(); }), 22);
}

// Batches arriving together share commits, and each answer comes after its
// own events are stored.
TEST_F(AnalyticsApiTest, BatchesSentTogetherAreAllStored) {
    std::vector<std::thread> senders;
    std::atomic<int> taken = 0;
    // 8 threads with 2 posts each make 16 batches, which stays under the burst of 20 for their one
    // shared address. At 2 events each, that is 32 rows.
    for (int t = 0; t < 8; ++t)
        senders.emplace_back([&] {
            // A client for each thread puts the posts on separate connections, so they can overlap
            // instead of taking turns on one.
            httplib::Client own("127.0.0.1", api->Port());
            for (int i = 0; i < 2; ++i) {
                auto res = own.Post("/analytics", BatchOf({Event("ad"), Event("timer")}), "application/json");
                if (res && res->status == 200 && res->body == R"({"stored":2})")
                    ++taken;
            }
        });
    // The threads hold references to locals of this test, and the totals are final only once all
    // have been joined.
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(taken.load(), 16);
    EXPECT_EQ(store->Read([](StoreSession& s) { return s.analytics.Count(); }), 32);
}

TEST(AnalyticsLimiter, AllAddressesTogetherShareOneEventBudget) {
    AnalyticsLimiter limiter({2, 20, 100}); // bursts: 20 batches an address, 1000 events in all
    // Five addresses take 200 events each, 5 x 200 = 1000. The next address has sent nothing yet
    // and is still refused a single event. One second returns 100 events, which one batch of 100
    // uses up again.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(limiter.Take("10.0.0." + std::to_string(i), 200, 0)) << i;
    EXPECT_FALSE(limiter.Take("10.0.0.9", 1, 0)) << "the shared budget is spent";
    EXPECT_TRUE(limiter.Take("10.0.0.9", 100, 1)) << "a second later";
    EXPECT_FALSE(limiter.Take("10.0.0.9", 1, 1));
}

} // namespace
} // namespace pixora::server::test
