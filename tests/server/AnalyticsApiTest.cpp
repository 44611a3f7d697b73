/*
 * Posts batches of analytics events over HTTP and then looks into the store to see what was kept.
 * Two helpers build the events and wrap them as JSON, so a test changes only the field it is
 * about. Accepted batches are read back as rows; refused ones must leave the table empty.
 */
#include "protocol/records/AnalyticsBatch.h"
#include "protocol/records/RecordJson.h"
#include "server/store/Store.h"
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora::server::test {
namespace {

using AnalyticsApiTest = ServerFixture;

// Fills in every field the tests rely on, so only the kind and the placement vary.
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
    auto rows = store->Read([](StoreSession& s) { return s.analytics.Latest(10); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, "ad");
    EXPECT_EQ(rows[1].userId, "anna|ID:1");
    AnalyticsEvent back;
    // Each row keeps its event as JSON text, which must parse back into the same record.
    ASSERT_TRUE(RecordJson::Read(rows[0].event, back));
    EXPECT_EQ(back.placement, "first");
}

TEST_F(AnalyticsApiTest, RefusesABadBatchWhole) {
    // One event more than a batch may hold.
    std::vector<AnalyticsEvent> tooMany(AnalyticsService::maxBatch + 1, Event("ad"));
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
    // The "unknown kind" batch starts with a valid event, so a count of 0 proves that nothing is
    // stored before the whole batch has passed.
    EXPECT_EQ(store->Read([](StoreSession& s) { return s.analytics.Count(); }), 0);
}

} // namespace
} // namespace pixora::server::test
