/*
 * Runs one answer with gaps and one complete answer through a chain of checks, which gathers every
 * missing part before it reports them together in a single log line.
 */
#include "protocol/records/AnswerCheck.h"
#include "engine/Log.h"
#include "protocol/records/SyncData.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

TEST(AnswerCheck, MissingPartsEndTheHandlingWithOneLine) {
    ScopedLogCapture capture;
    SyncData sync;
    sync.user_rewards.emplace();
    // Two entries make index 1 present and index 4 missing.
    sync.user_position.emplace().map_pos.resize(2);

    AnswerCheck check("SyncData");
    check.Present(sync.user_rewards, "user_rewards")
        .Present(sync.map_rewards, "map_rewards")
        .Entry(sync.user_position->map_pos, 1, "user_position.map_pos")
        .Entry(sync.user_position->map_pos, 4, "user_position.map_pos");
    // Asked twice on purpose: the second call must give the same result without logging again.
    EXPECT_FALSE(check.Ok());
    EXPECT_FALSE(check.Ok());
    EXPECT_EQ(capture.Sink().Lines(),
              std::vector<std::string>{
                  "Faulty SyncData answer ignored, missing: map_rewards, user_position.map_pos[4]"});

    capture.Sink().Clear();
    EXPECT_TRUE(AnswerCheck("SyncData").Present(sync.user_rewards, "user_rewards").That(true, "x").Ok());
    EXPECT_TRUE(capture.Sink().Lines().empty());
}

} // namespace
} // namespace pixora
