#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pixora::server {

// The first answer to each state-changing request that carries an
// Idempotency-Key, so that a repeat of that request (the same caller, key and
// path) gets the first answer again instead of being applied again. A repeat
// that arrives while the first is still being handled waits for its answer.
//
// Memory is bounded: at most maxEntries answers of at most maxBytes in all
// are kept, the oldest go first, and every answer expires after ttl seconds.
// Answers with a 5xx status are not kept: nothing was applied, so a repeat
// runs again. The cache knows nothing of HTTP types; the router adapts.
//
// Kept in a store (KeepIn), the answers also outlive the process and reach
// every server on the same database: on a shared database a request claims
// its key in the store before it runs, so of two that arrive at two servers
// at once one runs and the other waits for its answer (a lone server's
// requests wait for each other in memory, and the store gets the answer). The store holds no caller's token
// and no answer in the clear: rows are found by a hash of caller, path and key, and answers (a new bearer
// token among them) are sealed with a key made from the caller, the Idempotency-Key and the request body,
// which only a repeat of the request brings.
class Store;

class IdempotencyCache {
public:
    struct Answer {
        int status = 0;
        std::string contentType;
        std::string body;
    };
    struct Limits {
        size_t maxEntries = 50000;
        size_t maxBytes = 32 * 1024 * 1024;
        double ttlSeconds = 600;
        // How long a repeat waits for a first request still in progress.
        double waitSeconds = 30;
        // A claim in the store that stayed unanswered this long belongs to a
        // server that died, and a repeat may run in its place.
        double abandonSeconds = 60;
    };
    using Now = std::function<double()>;

    IdempotencyCache();
    IdempotencyCache(Limits limits, Now now);

    // Whether a header value can be a key: 1 to 255 visible ASCII characters.
    static bool UsableKey(std::string_view key);

    // The answer of handle, run once for (scope, key); a repeat with the same
    // request body gets the kept answer. A repeat whose body differs is
    // refused with 422, one that waited in vain for the first with 409.
    // replayed tells whether the answer is a kept one.
    Answer Run(std::string_view scope, std::string_view key, std::string_view body,
               const std::function<Answer()>& handle, bool* replayed = nullptr);

    size_t Size() const;

    // Keeps the answers in the store as well (times there are wall-clock
    // seconds from `wallNow`). On a database no other process serves, claims
    // left by an earlier run of this one are dropped: their requests died
    // with it before they answered.
    void KeepIn(server::Store& kept, Now wallNow);

    static double SteadySeconds();

private:
    struct Entry {
        std::string fingerprint;
        bool done = false;
        Answer answer;
        double storedAt = 0;
    };

    void Store(const std::string& id, const std::shared_ptr<Entry>& entry, Answer answer);
    void Forget(const std::string& id, const std::shared_ptr<Entry>& entry);
    void Trim(double now);

    struct Outcome {
        Answer answer;
        bool replayed = false;
        // Whether the memory may keep it as the first answer.
        bool keep = true;
        // The first request is still running (at another server).
        bool pending = false;
    };
    // The first answer through the store: claims id and runs handle, or
    // replays (or waits for) the answer of whoever claimed it first.
    Outcome RunKept(const std::string& id, const std::string& fingerprint, const std::string& sealKey,
                    const std::function<Answer()>& handle);
    // RunKept where no other process serves the store.
    Outcome RunKeptAlone(const std::string& id, const std::string& fingerprint, const std::string& sealKey,
                         const std::function<Answer()>& handle);
    std::optional<Outcome> KeptOutcome(const std::string& id, const std::string& fingerprint,
                                       const std::string& sealKey, double at);
    void Settle(const std::string& id, const std::string& fingerprint, const std::string& sealKey,
                const Answer& answer);
    void Release(const std::string& id);

    Limits limits;
    Now now;
    server::Store* store = nullptr;
    Now wallNow;
    // Wall-clock second of the last pruning of the store's expired answers.
    std::atomic<double> prunedAt{0};
    mutable std::mutex mutex;
    std::condition_variable finished;
    std::unordered_map<std::string, std::shared_ptr<Entry>> entries;
    // Ids in the order their answers were stored, for expiry and eviction.
    std::deque<std::pair<std::string, std::weak_ptr<Entry>>> order;
    size_t bytes = 0;
};

} // namespace pixora::server
