/*
 * Checks the analytics layer on both of its outputs: the event file on disk and the batches sent
 * to a server. The file tests give it no transport and read the written lines back through the
 * record parser. The upload test joins it to a real HTTP transport and a scripted server, and
 * drives both by polling. Two clocks are involved: batch timing follows the headless world's
 * simulated clock, while waiting for network answers uses real time.
 */
#include "sdk/analytics/Analytics.h"
#include "engine/http/HttpTransport.h"
#include "protocol/records/AnalyticsBatch.h"
#include "protocol/records/RecordJson.h"
#include "tests/engine/ScratchDirectory.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pixora {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
    // A file that cannot be opened gives an empty list, which the callers' size check then
    // reports.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Polls the analytics layer and the transport until the server has seen
// `count` requests (or `seconds` of real time passed).
void SendUntil(Analytics& analytics, HttpTransport& transport, ScriptedServer& server, size_t count,
               double seconds = 5.0) {
    // Real time, not the world's clock, so waiting here does not bring a batch any closer to being
    // due.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // The order matters: the analytics layer hands over a batch, the transport waits up to 10
        // ms for traffic, and its poll then delivers finished answers.
        analytics.Poll();
        transport.WaitForActivity(10);
        transport.Poll();
        // The server counts a request before the client has handled the answer. Waiting for
        // Pending() to reach 0 as well means the queue sizes checked afterwards already reflect
        // that answer. Running into the deadline is not reported here; callers check the count.
        if (server.Count("/analytics") >= count && transport.Pending() == 0)
            return;
    }
}

TEST(Analytics, EachEventIsOneJsonLineAndTheFileIsBoundedAndRotated) {
    HeadlessWorld world;
    ScratchDirectory dir;
    Analytics::Settings settings;
    settings.directory = dir / "analytics";
    settings.maxFileBytes = 1000;
    Analytics analytics(world.GetEngine().GetClock(), nullptr, settings);
    analytics.Initialize();
    // Set before the events, because the id is expected inside the event record itself.
    analytics.SetCustomUserId("anna|ID:42");
    analytics.ResourceEvent(ResourceFlow::Sink, "Jams", 1, "currency", "Jams1");
    analytics.AdEvent(AdAction::Clicked, AdKind::Interstitial, "HouseAds", "JoinMap");

    // The file is read while the analytics object is still alive, so events must reach the disk as
    // they happen and not only at shutdown.
    std::vector<std::string> lines = Lines(analytics.File().Path());
    ASSERT_EQ(lines.size(), 2u);
    AnalyticsEvent first, second;
    ASSERT_TRUE(RecordJson::Read(lines[0], first));
    ASSERT_TRUE(RecordJson::Read(lines[1], second));
    EXPECT_EQ(first.kind, "resource");
    EXPECT_EQ(first.flow, "sink");
    EXPECT_EQ(first.item_id, "Jams1");
    EXPECT_EQ(first.user_id, "anna|ID:42");
    EXPECT_EQ(second.action, "clicked");
    EXPECT_EQ(second.placement, "JoinMap");

    // Forty lines would fit in 1000 bytes only at 25 bytes or fewer each, and the user id and item
    // id fields alone take more than that, so the file has to rotate at least once.
    for (int i = 0; i < 40; ++i)
        analytics.ResourceEvent(ResourceFlow::Source, "Jams", i, "currency", "Jams" + std::to_string(i));
    ASSERT_TRUE(std::filesystem::exists(analytics.File().RotatedPath()));
    EXPECT_LE(std::filesystem::file_size(analytics.File().Path()), 1000u);
    EXPECT_LE(std::filesystem::file_size(analytics.File().RotatedPath()), 1000u);
    // The newest event is the current file's last line.
    AnalyticsEvent last;
    ASSERT_TRUE(RecordJson::Read(Lines(analytics.File().Path()).back(), last));
    EXPECT_EQ(last.item_id, "Jams39");
}

TEST(Analytics, AnUnwritableFolderIsSaidOnceAndEventsStayInMemory) {
    HeadlessWorld world;
    ScratchDirectory dir;
    // A plain file stands where a parent folder is needed, so creating the analytics folder below
    // it must fail, whatever the user's permissions.
    std::ofstream(dir / "file") << "x";
    Analytics::Settings settings;
    settings.directory = dir / "file" / "analytics";
    Analytics analytics(world.GetEngine().GetClock(), nullptr, settings);
    analytics.AdEvent(AdAction::Shown, AdKind::RewardedVideo, "HouseAds");
    analytics.AdEvent(AdAction::Shown, AdKind::RewardedVideo, "HouseAds");
    // Two events meet the same failure but only one log line is allowed; both events must still be
    // in the recent list.
    EXPECT_EQ(world.Log().Count("events are kept in memory only"), 1u);
    EXPECT_EQ(analytics.Recent().size(), 2u);
}

TEST(Analytics, BatchesGoToTheAddressAndAFailedOneIsSentAgain) {
    HeadlessWorld world;
    ScriptedServer server;
    // The answers are used in order: the first batch is refused with 500 and the second attempt is
    // accepted.
    server.Script("/analytics", {ScriptedServer::Json(500, "{}"), ScriptedServer::Json(200, "{}")});
    HttpTransport transport(world.GetEngine().GetClock());
    Analytics::Settings settings;
    settings.upload.url = server.BaseUrl() + "analytics";
    settings.upload.batchSize = 3;
    settings.upload.batchSeconds = 10;
    Analytics analytics(world.GetEngine().GetClock(), &transport, settings);
    analytics.SetCustomUserId("anna|ID:42");
    analytics.StartTimer("GetX3Jams");
    analytics.StopTimer("GetX3Jams");
    // This waits for a request that must not come, so it uses its whole time limit; 0.3 seconds
    // keeps that short.
    SendUntil(analytics, transport, server, 1, 0.3);
    EXPECT_EQ(server.Count("/analytics"), 0u); // two events: not yet a batch, not yet due

    // The third event fills the batch of 3, and the fourth stays behind it in the queue.
    analytics.AdEvent(AdAction::Loaded, AdKind::Interstitial, "HouseAds", "x");
    analytics.AdEvent(AdAction::Loaded, AdKind::Interstitial, "HouseAds", "y");
    SendUntil(analytics, transport, server, 1);
    ASSERT_EQ(server.Count("/analytics"), 1u); // refused: all four stay queued
    // Events leave the queue only once the server has accepted them, so the refused three still
    // count beside the fourth.
    EXPECT_EQ(analytics.Uploader().Queued(), 4u);

    // Steps the simulated clock past the 10 second batch interval, which makes the retry due.
    world.StepSeconds(10.5);
    SendUntil(analytics, transport, server, 2);
    ASSERT_EQ(server.Count("/analytics"), 2u);
    // Of the 4 queued events 3 were accepted, leaving "y", which neither fills a batch nor is due
    // yet.
    EXPECT_EQ(analytics.Uploader().Queued(), 1u);
    EXPECT_EQ(analytics.Uploader().Sent(), 3u);

    std::vector<ScriptedServer::Received> requests = server.Requests();
    const ScriptedServer::Received& retry = requests.back();
    EXPECT_EQ(retry.headers.count("authorization"), 0u);
    AnalyticsBatch batch;
    ASSERT_TRUE(RecordJson::Read(retry.body, batch));
    ASSERT_EQ(batch.events.size(), 3u);
    EXPECT_EQ(batch.events[0].kind, "timer");
    EXPECT_EQ(batch.events[0].action, "start");
    EXPECT_EQ(batch.events[2].placement, "x");
    // The retry repeats the first body byte for byte: the same events in the same order, with "y"
    // not slipped in.
    EXPECT_EQ(requests.front().body, retry.body);
}

} // namespace
} // namespace pixora
