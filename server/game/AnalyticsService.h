#pragma once

#include "server/game/GameContext.h"
#include "server/game/Outcome.h"

#include <cstddef>
#include <cstdint>

namespace pixora {
struct AnalyticsBatch;
}

namespace pixora::server {

// Keeps the analytics events clients send in batches. A batch is taken
// whole or refused whole: 1 to maxBatch events, each of a known kind with
// every text within maxTextBytes. The store keeps the newest maxStored events.
class AnalyticsService {
public:
    static constexpr size_t maxBatch = 200;
    static constexpr size_t maxTextBytes = 256;
    static constexpr int64_t maxStored = 200000;

    explicit AnalyticsService(GameContext& context) : context(context) {}

    // The number of events stored.
    Outcome<int> Record(const AnalyticsBatch& batch);

private:
    GameContext& context;
};

} // namespace pixora::server
