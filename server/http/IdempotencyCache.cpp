/*
 * Answers a repeated request with what its first run produced, from memory and, once KeepIn has
 * given it a store, from sealed rows there too. Run hashes scope and key into an id, puts an
 * unfinished entry in the map under the mutex and runs the handler outside it; repeats wait on
 * `finished` until Store or Forget wakes them. With a shared store, RunKept claims a row before
 * the handler runs and settles it after, while RunKeptAlone reads first and writes claim and
 * answer together. Answers of status 500 and up are not kept, so a later repeat runs again.
 * Entries in memory age by `now`, rows by `wallNow`.
 */
#include "server/http/IdempotencyCache.h"

#include "engine/Log.h"
#include "server/store/Store.h"

#include <sodium.h>

#include <thread>

namespace pixora::server {
namespace {

// A 32-byte BLAKE2b hash of text in a domain of its own, so that a hash made
// for one use (finding a row) never equals one made for another (a seal key).
std::string Hash(std::string_view domain, std::string_view text) {
    unsigned char hash[32];
    // The domain goes in as BLAKE2b's key, which libsodium limits to 64 bytes; the two used here
    // have 14 and 16. The 32-byte result is also the key size that Seal and Open need.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       reinterpret_cast<const unsigned char*>(domain.data()), domain.size());
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

// The body is compared through its hash, so a kept entry does not hold a
// copy of a request (a password among them).
std::string Fingerprint(std::string_view body) {
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                       nullptr, 0);
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

// Lengths first, so no scope can end in what another's key begins with.
std::string Request(std::string_view scope, std::string_view key) {
    // Scope "a" with key "bc" gives "1:abc" and scope "ab" with key "c" gives "2:abc"; without the
    // length both would be "abc" and share an answer.
    return std::to_string(scope.size()) + ":" + std::string(scope) + std::string(key);
}

// Lays out the nonce (24 bytes), then the tag (16) and the ciphertext, so a 100-byte body takes
// 140. The key is the same each time a request is repeated, so every seal needs a fresh random
// nonce.
std::string Seal(const std::string& key, std::string_view text) {
    std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + text.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(text.data()), text.size(), out,
                          reinterpret_cast<const unsigned char*>(key.data()));
    return sealed;
}

std::optional<std::string> Open(const std::string& key, std::string_view sealed) {
    constexpr size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // An empty text seals to exactly the overhead, 40 bytes. Anything shorter cannot come from
    // Seal, and the subtraction below would wrap around.
    if (sealed.size() < overhead)
        return std::nullopt;
    std::string text(sealed.size() - overhead, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(text.data()),
                                   in + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, in,
                                   reinterpret_cast<const unsigned char*>(key.data())) != 0)
        return std::nullopt;
    return text;
}

// The detail goes into the JSON without escaping, so it must hold no quotes, backslashes or
// control characters; the callers pass fixed texts.
IdempotencyCache::Answer Refusal(int status, std::string_view detail) {
    return {status, "application/json", "{\"detail\":\"" + std::string(detail) + "\"}"};
}

IdempotencyCache::Answer OtherBody() {
    return Refusal(422, "Idempotency-Key was already used with another request");
}

IdempotencyCache::Answer StillRunning() {
    return Refusal(409, "A request with this Idempotency-Key is still in progress");
}

} // namespace

IdempotencyCache::IdempotencyCache() : IdempotencyCache(Limits{}, SteadySeconds) {}

IdempotencyCache::IdempotencyCache(Limits limits, Now now) : limits(limits), now(std::move(now)) {}

double IdempotencyCache::SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Accepts 1 to 255 visible ASCII characters, so no spaces or control characters. Bytes above 0x7f
// fail whether char is signed (negative, below 0x21) or not. Run does not check this itself.
bool IdempotencyCache::UsableKey(std::string_view key) {
    if (key.empty() || key.size() > 255)
        return false;
    for (char c : key)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

// Sets the members without taking the mutex, so it belongs before the first Run; the store is held
// by pointer and must outlive the cache. When no other process shares the store, no claim in it
// can still be running, so all are let go; in a shared one they may be live.
void IdempotencyCache::KeepIn(server::Store& kept, Now wall) {
    store = &kept;
    wallNow = std::move(wall);
    if (!store->Shared())
        store->Write([](StoreSession& s) { s.idempotency.ReleaseAll(); });
}

// Turns a row into an outcome: nothing when there is no row within the time to live, a refusal
// when the body differs, and `pending` when the row is claimed but has no answer yet, which status
// 0 marks. Neither refusal is marked to be kept, so Run does not store it as the answer.
std::optional<IdempotencyCache::Outcome> IdempotencyCache::KeptOutcome(const std::string& id,
                                                                       const std::string& fingerprint,
                                                                       const std::string& sealKey,
                                                                       double at) {
    std::optional<IdempotencyTable::Kept> kept =
        store->ReadOne([&](StoreSession& s) { return s.idempotency.Find(id, at - limits.ttlSeconds); });
    if (!kept)
        return std::nullopt;
    if (kept->fingerprint != fingerprint)
        return Outcome{OtherBody(), false, false};
    if (kept->status == 0)
        return Outcome{StillRunning(), false, false, true};
    std::optional<std::string> body = Open(sealKey, kept->body);
    if (!body)
        throw StoreError("a kept idempotent answer does not open");
    return Outcome{{kept->status, kept->contentType, std::move(*body)}, true, true};
}

IdempotencyCache::Outcome IdempotencyCache::RunKept(const std::string& id, const std::string& fingerprint,
                                                    const std::string& sealKey,
                                                    const std::function<Answer()>& handle) {
    if (!store->Shared())
        return RunKeptAlone(id, fingerprint, sealKey, handle);
    // The wait is measured on the steady clock, so a change of the wall clock cannot stretch or
    // cut it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.waitSeconds);
    auto pause = std::chrono::milliseconds(5);
    for (;;) {
        const double at = wallNow();
        // Pruning goes along with a claim at most about every 10 seconds: after one at 1000, a
        // request at 1009 skips it and one at 1010 does it.
        const bool prune = at - prunedAt.load() >= 10;
        if (prune)
            prunedAt = at;
        const IdempotencyTable::ClaimTimes times{at, at - limits.ttlSeconds, at - limits.abandonSeconds};
        const bool claimed = store->Bookkeep([&](StoreSession& s) {
            if (prune)
                s.idempotency.Prune(times.expiredBefore);
            return s.idempotency.Claim(id, fingerprint, times);
        });
        if (claimed) {
            Answer answer;
            try {
                answer = handle();
            } catch (...) {
                // The claim goes before the exception does, or repeats would find the request
                // still in progress although nobody is running it.
                Release(id);
                throw;
            }
            if (answer.status >= 500)
                Release(id);
            else
                Settle(id, fingerprint, sealKey, answer);
            const bool keep = answer.status < 500;
            return {std::move(answer), false, keep};
        }
        std::optional<Outcome> kept = KeptOutcome(id, fingerprint, sealKey, at);
        // Gone between the claim and the read (released or expired): claim again.
        if (!kept && std::chrono::steady_clock::now() < deadline)
            continue;
        if (!kept)
            return {StillRunning(), false, false};
        // A finished answer or a refusal for another body returns at once; a pending one is
        // returned, as 409, only when the time to wait is over.
        if (!kept->pending || std::chrono::steady_clock::now() >= deadline)
            return std::move(*kept);
        std::this_thread::sleep_for(pause);
        // The pauses run 5, 10, 20, 40, 80 and then 100 ms, so short requests are picked up
        // quickly and long ones do not flood the store with reads.
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
}

IdempotencyCache::Outcome IdempotencyCache::RunKeptAlone(const std::string& id,
                                                         const std::string& fingerprint,
                                                         const std::string& sealKey,
                                                         const std::function<Answer()>& handle) {
    // One process serves the database: the entry in memory keeps its
    // requests from running twice at once, so the store only needs the
    // answers to outlive the process (a read, and one write per answer).
    const double at = wallNow();
    if (std::optional<Outcome> kept = KeptOutcome(id, fingerprint, sealKey, at))
        return std::move(*kept);
    // No claim is in the store yet, so an exception needs no release here: it passes to Run, which
    // forgets the entry.
    Answer answer = handle();
    if (answer.status >= 500)
        return {std::move(answer), false, false};
    try {
        // The time is taken again after the handler, so the time to live counts from the answer
        // and not from the start of a slow request.
        const double done = wallNow();
        const bool prune = done - prunedAt.load() >= 10;
        if (prune)
            prunedAt = done;
        const IdempotencyTable::ClaimTimes times{done, done - limits.ttlSeconds,
                                                 done - limits.abandonSeconds};
        store->Write([&](StoreSession& s) {
            if (prune)
                s.idempotency.Prune(times.expiredBefore);
            // Claim and answer go in one Write, so no claim is left waiting for its answer. When
            // the claim is refused, the row that is there stays as it is.
            if (s.idempotency.Claim(id, fingerprint, times))
                s.idempotency.Settle(
                    id, {fingerprint, answer.status, answer.contentType, Seal(sealKey, answer.body)}, done);
        });
    } catch (const std::exception& e) {
        // The request has been applied by now, so a failed write is logged and the caller still
        // gets the answer, which Run goes on to keep in memory.
        Log::Error(std::string("server: an idempotent answer could not be kept: ") + e.what());
    }
    return {std::move(answer), false, true};
}

void IdempotencyCache::Settle(const std::string& id, const std::string& fingerprint,
                              const std::string& sealKey, const Answer& answer) {
    // The request was applied: a store that fails now leaves the claim
    // unsettled (a repeat waits, then finds it abandoned) and the caller
    // still gets its answer.
    try {
        const double at = wallNow();
        store->Bookkeep([&](StoreSession& s) {
            s.idempotency.Settle(
                id, {fingerprint, answer.status, answer.contentType, Seal(sealKey, answer.body)}, at);
        });
    } catch (const std::exception& e) {
        Log::Error(std::string("server: an idempotent answer could not be kept: ") + e.what());
    }
}

// Swallows store errors because RunKept calls it while handling the handler's exception, which
// must be the one that reaches the caller.
void IdempotencyCache::Release(const std::string& id) {
    try {
        store->Bookkeep([&](StoreSession& s) { s.idempotency.Release(id); });
    } catch (const std::exception& e) {
        Log::Error(std::string("server: an idempotency claim could not be dropped: ") + e.what());
    }
}

// Counts requests still running as well as kept answers.
size_t IdempotencyCache::Size() const {
    std::lock_guard lock(mutex);
    return entries.size();
}

IdempotencyCache::Answer IdempotencyCache::Run(std::string_view scope, std::string_view key,
                                               std::string_view body, const std::function<Answer()>& handle,
                                               bool* replayed) {
    const std::string request = Request(scope, key);
    std::string id = Hash("pixora idem id", request);
    std::string fingerprint = Fingerprint(body);
    if (replayed)
        *replayed = false;
    std::shared_ptr<Entry> entry;
    {
        std::unique_lock lock(mutex);
        // Trimming comes before the lookup, so an answer past its time to live is not replayed.
        Trim(now());
        auto it = entries.find(id);
        if (it != entries.end()) {
            std::shared_ptr<Entry> first = it->second;
            if (first->fingerprint != fingerprint)
                return OtherBody();
            auto deadline =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.waitSeconds);
            // The wait gives up the mutex, so the map may have changed: the entry is looked up
            // again by id instead of through `it`. `first` keeps the entry alive even if Trim has
            // dropped it from the map meanwhile.
            bool ended = finished.wait_until(lock, deadline, [&] {
                auto again = entries.find(id);
                return first->done || again == entries.end() || again->second != first;
            });
            if (!ended)
                return StillRunning();
            if (first->done) {
                if (replayed)
                    *replayed = true;
                return first->answer;
            }
            // The first failed without an answer worth keeping: this one runs.
        }
        entry = std::make_shared<Entry>();
        entry->fingerprint = fingerprint;
        entries[id] = entry;
    }
    Outcome outcome;
    try {
        if (store) {
            // The seal key is not handed to the store; it has to be made again from the same
            // scope, key and body to read the row back.
            std::string sealKey = Hash("pixora idem seal", request + std::string(body));
            outcome = RunKept(id, fingerprint, sealKey, handle);
            sodium_memzero(sealKey.data(), sealKey.size());
        } else {
            outcome.answer = handle();
            outcome.keep = outcome.answer.status < 500;
        }
    } catch (...) {
        Forget(id, entry);
        throw;
    }
    if (replayed)
        *replayed = outcome.replayed;
    // An outcome not to be kept includes the refusals found in the store. Kept in memory, a 422
    // would be replayed to the request that sent it, and its fingerprint would turn away the body
    // that was used first.
    if (!outcome.keep || outcome.answer.status >= 500)
        Forget(id, entry);
    else
        Store(id, entry, outcome.answer);
    return std::move(outcome.answer);
}

void IdempotencyCache::Store(const std::string& id, const std::shared_ptr<Entry>& entry, Answer answer) {
    std::lock_guard lock(mutex);
    double at = now();
    entry->answer = std::move(answer);
    entry->done = true;
    entry->storedAt = at;
    // The charge is body plus id, so a 1000-byte body with its 32-byte id counts 1032. Trim takes
    // off the same sum, so a stored answer must not change afterwards.
    bytes += entry->answer.body.size() + id.size();
    order.emplace_back(id, entry);
    // An answer that alone exceeds maxBytes is dropped again right here; requests already waiting
    // still get it through their own pointer.
    Trim(at);
    finished.notify_all();
}

// Erases only if the map still holds this very entry, as another request may have put its own
// under the same id. Waiters are woken either way.
void IdempotencyCache::Forget(const std::string& id, const std::shared_ptr<Entry>& entry) {
    std::lock_guard lock(mutex);
    auto it = entries.find(id);
    if (it != entries.end() && it->second == entry)
        entries.erase(it);
    finished.notify_all();
}

// Call with the mutex held. Answers join `order` as they finish, so the front is the oldest and
// the loop can stop at the first one that is alive, within the limits and not expired. Running
// requests count towards maxEntries but are not in `order`, so they are never evicted here.
void IdempotencyCache::Trim(double at) {
    while (!order.empty()) {
        auto& [id, weak] = order.front();
        std::shared_ptr<Entry> entry = weak.lock();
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
        // Comes last because `id` and `weak` refer into the front element.
        order.pop_front();
    }
}

} // namespace pixora::server
