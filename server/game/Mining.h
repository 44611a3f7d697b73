#pragma once

#include <cstdint>

namespace pixora::server {

// One pixel a player mines. Its mining runs from startsAt to endsAt; a
// mining that starts later than it was asked for waits in its miner's queue.
// When it ends it is settled: the reward is drawn and the cell is emptied.
struct Mining {
    enum class Phase { Queued, Running, Ended };

    int64_t id = 0;
    int mapId = 0;
    int x = 0;
    int y = 0;
    int userId = 0;
    int layer = 1;
    double startsAt = 0;
    double endsAt = 0;
    double reducedSeconds = 0;
    bool settled = false;
    int rewardRuleId = 0; // when settled
    int quantity = 0;

    Phase PhaseAt(double now) const {
        if (settled || now >= endsAt)
            return Phase::Ended;
        return now < startsAt ? Phase::Queued : Phase::Running;
    }
};

} // namespace pixora::server
