#pragma once

#include "server/game/AnalyticsLimiter.h"
#include "server/game/GameContext.h"
#include "server/game/Outcome.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace pixora {
struct AnalyticsBatch;
}

namespace pixora::server {

// Keeps the analytics events clients send in batches. A batch is taken
// whole or refused whole: 1 to maxBatch events, each of a known kind with
// every text within maxTextBytes. The store keeps the newest maxStored events.
// Batches past the AnalyticsLimiter's bounds are refused (429). Batches that
// arrive together share one commit: the first waiting request writes every
// batch pending while the others wait for it, and each answers once its
// events are committed.
class AnalyticsService {
public:
    static constexpr size_t maxBatch = 200;
    static constexpr size_t maxTextBytes = 256;
    static constexpr int64_t maxStored = 200000;

    explicit AnalyticsService(GameContext& context, AnalyticsLimiter::Limits limits = {})
        : context(context), limiter(limits) {}

    // The number of events stored; `address` is the sender's.
    Outcome<int> Record(const AnalyticsBatch& batch, const std::string& address = {});

private:
    struct Pending {
        const AnalyticsBatch* batch = nullptr;
        double at = 0;
        bool done = false;
        std::exception_ptr error;
    };
    // Writes every batch of `group` in one transaction.
    void Commit(std::vector<Pending*>& group);

    GameContext& context;
    AnalyticsLimiter limiter;
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Pending*> pending;
    bool writing = false;
};

} // namespace pixora::server
