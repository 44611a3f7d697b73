/*
 * Answers a repeated request from the first one's result instead of running its handler again. Run
 * claims an id by inserting an unfinished Entry under the mutex, lets go of the lock while the
 * handler works, then either stores the answer or forgets the claim; both wake the repeats waiting
 * on the condition variable. With a shared database attached, the claim holder looks there before
 * it calls the handler and writes a fresh answer below 500 back. The entries, the eviction queue
 * and the byte count change only under the mutex.
 */
#include "server/http/IdempotencyCache.h"

#include "server/store/Store.h"

#include <sodium.h>

namespace pixora::server {
namespace {

// The body is compared through its hash, so a kept entry does not hold a
// copy of a request (a password among them).
std::string Fingerprint(std::string_view body) {
    unsigned char hash[crypto_generichash_BYTES];
    // No key goes into the hash, so equal bodies give equal fingerprints in each instance, which
    // SharedAnswer needs.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                       nullptr, 0);
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

// The detail goes into the JSON unescaped, so it must hold no quotes, backslashes or control
// characters.
IdempotencyCache::Answer Refusal(int status, std::string_view detail) {
    return {status, "application/json", "{\"detail\":\"" + std::string(detail) + "\"}"};
}

} // namespace

IdempotencyCache::IdempotencyCache() : IdempotencyCache(Limits{}, SteadySeconds) {}

// Only differences between readings of this clock matter, so its zero point is free. The wait in
// Run uses the real steady clock whatever is passed here.
IdempotencyCache::IdempotencyCache(Limits limits, Now now) : limits(limits), now(std::move(now)) {}

double IdempotencyCache::SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool IdempotencyCache::UsableKey(std::string_view key) {
    if (key.empty() || key.size() > 255)
        return false;
    // Bytes from 0x80 up fail either way: as signed char they are below 0x21, as unsigned above
    // 0x7e.
    for (char c : key)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

// Takes no lock, so it has to be called before requests run. Only the address is kept, so the
// store must outlive the cache.
void IdempotencyCache::ShareThrough(server::Store& shared, Now wall) {
    store = &shared;
    wallNow = std::move(wall);
}

std::optional<IdempotencyCache::Answer> IdempotencyCache::SharedAnswer(const std::string& id,
                                                                       const std::string& fingerprint) {
    // Steady clocks of two machines have unrelated zero points, hence wall time. At 10000 with a
    // ttl of 600 the bound is 9400.
    const double notBefore = wallNow() - limits.ttlSeconds;
    std::optional<IdempotencyTable::Kept> kept =
        store->ReadOne([&](StoreSession& s) { return s.idempotency.Find(id, notBefore); });
    if (!kept)
        return std::nullopt;
    if (kept->fingerprint != fingerprint)
        return Refusal(422, "Idempotency-Key was already used with another request");
    return Answer{kept->status, kept->contentType, kept->body};
}

void IdempotencyCache::ShareAnswer(const std::string& id, const std::string& fingerprint,
                                   const Answer& answer) {
    const double at = wallNow();
    store->Bookkeep([&](StoreSession& s) {
        s.idempotency.Prune(at - limits.ttlSeconds);
        s.idempotency.Keep(id, {fingerprint, answer.status, answer.contentType, answer.body}, at);
    });
}

size_t IdempotencyCache::Size() const {
    std::lock_guard lock(mutex);
    return entries.size();
}

IdempotencyCache::Answer IdempotencyCache::Run(std::string_view scope, std::string_view key,
                                               std::string_view body, const std::function<Answer()>& handle,
                                               bool* replayed) {
    // Lengths first, so no scope can end in what another's key begins with.
    std::string id = std::to_string(scope.size()) + ":" + std::string(scope) + std::string(key);
    std::string fingerprint = Fingerprint(body);
    if (replayed)
        *replayed = false;
    std::shared_ptr<Entry> entry;
    {
        std::unique_lock lock(mutex);
        // Trimming before the lookup keeps an expired answer from being replayed.
        Trim(now());
        auto it = entries.find(id);
        if (it != entries.end()) {
            // This copy keeps the entry alive while the wait releases the lock, even if it is
            // evicted or forgotten meanwhile.
            std::shared_ptr<Entry> first = it->second;
            if (first->fingerprint != fingerprint)
                return Refusal(422, "Idempotency-Key was already used with another request");
            auto deadline =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.waitSeconds);
            // The id is looked up again on each wake-up, since the map may have changed while the
            // lock was released. A missing or different entry means the first gave up its claim or
            // was evicted.
            bool ended = finished.wait_until(lock, deadline, [&] {
                auto again = entries.find(id);
                return first->done || again == entries.end() || again->second != first;
            });
            if (!ended)
                return Refusal(409, "A request with this Idempotency-Key is still in progress");
            if (first->done) {
                if (replayed)
                    *replayed = true;
                return first->answer;
            }
            // The first failed without an answer worth keeping: this one runs.
        }
        // The claim is inserted before the lock is released, so a repeat arriving next finds it
        // and waits.
        entry = std::make_shared<Entry>();
        entry->fingerprint = fingerprint;
        entries[id] = entry;
    }
    Answer answer;
    try {
        // A first that another instance answered is answered alike here.
        std::optional<Answer> shared = store ? SharedAnswer(id, fingerprint) : std::nullopt;
        if (shared && replayed)
            *replayed = shared->status != 422;
        answer = shared ? std::move(*shared) : handle();
        if (store && !shared && answer.status < 500)
            ShareAnswer(id, fingerprint, answer);
    } catch (...) {
        // Without this an exception would leave the claim unfinished, and repeats would wait out
        // waitSeconds and get 409.
        Forget(id, entry);
        throw;
    }
    // A 422 is dropped too, because SharedAnswer's refusal of a differing body must not stand as
    // the answer for this id.
    if (answer.status >= 500 || answer.status == 422)
        Forget(id, entry);
    else
        Store(id, entry, answer);
    return answer;
}

void IdempotencyCache::Store(const std::string& id, const std::shared_ptr<Entry>& entry, Answer answer) {
    std::lock_guard lock(mutex);
    double at = now();
    entry->answer = std::move(answer);
    entry->done = true;
    entry->storedAt = at;
    // Trim subtracts this same sum, so the two must change together.
    bytes += entry->answer.body.size() + id.size();
    order.emplace_back(id, entry);
    // An answer larger than maxBytes is evicted right here, after all older ones. Waiting repeats
    // still get it through their own pointer.
    Trim(at);
    finished.notify_all();
}

void IdempotencyCache::Forget(const std::string& id, const std::shared_ptr<Entry>& entry) {
    std::lock_guard lock(mutex);
    auto it = entries.find(id);
    // The id may belong to a newer claim by now, which must stay.
    if (it != entries.end() && it->second == entry)
        entries.erase(it);
    finished.notify_all();
}

// The caller holds the mutex. The queue is in storing order, so the first live entry that is
// within the limits and not expired ends the scan.
void IdempotencyCache::Trim(double at) {
    while (!order.empty()) {
        auto& [id, weak] = order.front();
        std::shared_ptr<Entry> entry = weak.lock();
        // Unfinished claims count here but are not in the queue. With maxEntries 2, two kept
        // answers and one claim make 3, so the oldest answer goes.
        bool over = entries.size() > limits.maxEntries || bytes > limits.maxBytes;
        bool expired = entry && at - entry->storedAt >= limits.ttlSeconds;
        if (entry && !over && !expired)
            break;
        if (entry) {
            bytes -= entry->answer.body.size() + id.size();
            auto it = entries.find(id);
            if (it != entries.end() && it->second == entry)
                entries.erase(it);
        }
        // Popped last, because id and weak refer into this element.
        order.pop_front();
    }
}

} // namespace pixora::server
