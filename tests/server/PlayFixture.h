/*
 * Gives tests derived from ServerFixture calls for playing as a registered player, each taking the
 * TestPlayer it acts for. Those returning Answer leave the status to the test, so refusals can be
 * checked too; the others hand back parsed values.
 */
#pragma once

#include "protocol/records/MinePixelData.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncData.h"
#include "protocol/records/UserRewards.h"
#include "tests/server/ServerFixture.h"

#include <utility>
#include <vector>

namespace pixora::server::test {

// Helpers for playing on the first open map over the API.
class PlayFixture : public ServerFixture {
protected:
    // Cells of the map holding this value, in cell order.
    std::vector<std::pair<int, int>> CellsWith(int mapId, CellValue value, size_t count);
    int CellValueAt(int mapId, int x, int y);

    Answer Mine(const TestPlayer& p, int x, int y, int mapId = 1, const std::string& idempotencyKey = {});
    MinePixelData MineOk(const TestPlayer& p, int x, int y, int mapId = 1);
    UserRewards Rewards(const TestPlayer& p);
    std::vector<MinePixelData> MinedPixels(const TestPlayer& p, int mapId = 1);
    std::string JamTimer(const TestPlayer& p);
    Answer SyncAnswer(const TestPlayer& p, int mapId, int x, int y);
    SyncData Sync(const TestPlayer& p, int mapId, int x, int y);
    Answer Reduce(const TestPlayer& p, int seconds);

    // A body that does not parse marks the test failed but does not stop it: the record is
    // returned all the same, and the caller goes on. The failure text carries status and body, so
    // a refusal can be read from the test output.
    template <class R> static R Read(const Answer& answer) {
        R record;
        EXPECT_TRUE(RecordJson::Read(answer.body, record)) << answer.status << " " << answer.body;
        return record;
    }
};

} // namespace pixora::server::test
