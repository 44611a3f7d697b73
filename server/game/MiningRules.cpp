/*
 * Schedules one player's minings as a chain of time spans and shortens the running one. The
 * functions work on the list passed in and on the settings; they read no clock and store nothing.
 * The caller therefore supplies `now` and saves what Reduce lists in `changed`.
 */
#include "server/game/MiningRules.h"

#include <algorithm>

namespace pixora::server {

Mining MiningRules::Plan(const std::vector<Mining>& unsettled, int mapId, int x, int y, int userId,
                         double now) const {
    // Starting from `now` covers an empty list and minings already over: at 100, with ends at 90
    // and 130, the new one starts at 130.
    double start = now;
    for (const Mining& m : unsettled)
        start = std::max(start, m.endsAt);
    Mining mining;
    mining.mapId = mapId;
    mining.x = x;
    mining.y = y;
    mining.userId = userId;
    mining.startsAt = start;
    mining.endsAt = start + settings.miningSeconds;
    return mining;
}

const Mining* MiningRules::Running(const std::vector<Mining>& unsettled, double now) {
    for (const Mining& m : unsettled)
        if (m.PhaseAt(now) == Mining::Phase::Running)
            return &m;
    return nullptr;
}

int MiningRules::InFlight(const std::vector<Mining>& unsettled, double now) {
    return static_cast<int>(std::count_if(unsettled.begin(), unsettled.end(), [&](const Mining& m) {
        return m.PhaseAt(now) != Mining::Phase::Ended;
    }));
}

double MiningRules::Reduce(std::vector<Mining>& unsettled, double now, int seconds,
                           std::vector<Mining*>& changed) const {
    Mining* running = nullptr;
    for (Mining& m : unsettled)
        if (m.PhaseAt(now) == Mining::Phase::Running)
            running = &m;
    if (!running)
        return 0;
    double allowance = settings.maxReduceSeconds - running->reducedSeconds;
    // The smallest limit wins: 30 asked, 20 allowed and 12 left takes 12.
    double taken = std::min({static_cast<double>(seconds), allowance, running->endsAt - now});
    if (taken <= 0)
        return 0;
    running->reducedSeconds += taken;
    for (Mining& m : unsettled) {
        // Everything moves by the same amount, so the queue keeps its spacing. `changed` points
        // into `unsettled`, which must not be resized while those pointers are used.
        if (&m == running || m.PhaseAt(now) == Mining::Phase::Queued) {
            m.startsAt -= taken;
            m.endsAt -= taken;
            changed.push_back(&m);
        }
    }
    return taken;
}

} // namespace pixora::server
