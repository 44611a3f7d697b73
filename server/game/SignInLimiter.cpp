/*
 * Refuses sign-ins after too many failures, counting either in two in-process maps under one mutex
 * or, once a store is set, in that store's sign-in table. Allowed is asked before an attempt and
 * adds nothing to the counts; Failed or Succeeded then reports how it ended. A window starts at
 * the first failure and later failures do not extend it.
 */
#include "server/game/SignInLimiter.h"

#include "server/store/Store.h"

namespace pixora::server {

bool SignInLimiter::SharedAllowed(std::string_view accountKey, std::string_view address, double now) {
    return store->Read([&](StoreSession& s) {
        // A missing row or an expired window reads as not exhausted, so this read has nothing to
        // delete.
        auto exhausted = [&](SignInTable::Kind kind, std::string_view key, int limit) {
            std::optional<SignInTable::Window> w = s.signIns.Find(kind, key);
            return w && now - w->start < window && w->failures >= limit;
        };
        return !exhausted(SignInTable::Kind::Account, accountKey, perAccount) &&
               !exhausted(SignInTable::Kind::Address, address, perAddress);
    });
}

bool SignInLimiter::Exhausted(Buckets& buckets, std::string_view key, int limit, double now) {
    auto it = buckets.find(std::string(key));
    if (it == buckets.end())
        return false;
    // With a window of 60, a start at 100 still counts at 159 and is over at 160.
    if (now - it->second.start >= window) {
        buckets.erase(it);
        return false;
    }
    return it->second.failures >= limit;
}

void SignInLimiter::Count(Buckets& buckets, std::string_view key, double now) {
    // Old windows are dropped in bulk so a scan of many names cannot grow the
    // table without end.
    if (buckets.size() > 100000) {
        for (auto it = buckets.begin(); it != buckets.end();)
            it = now - it->second.start >= window ? buckets.erase(it) : std::next(it);
    }
    Bucket& bucket = buckets[std::string(key)];
    // A bucket just made by operator[] has zero failures and no real start yet, so it opens its
    // window here too.
    if (bucket.failures == 0 || now - bucket.start >= window) {
        bucket.start = now;
        bucket.failures = 0;
    }
    ++bucket.failures;
}

bool SignInLimiter::Allowed(std::string_view accountKey, std::string_view address, double now) {
    if (store)
        return SharedAllowed(accountKey, address, now);
    // Even this check needs the lock, because Exhausted erases expired buckets and takes no lock
    // itself.
    std::lock_guard lock(mutex);
    return !Exhausted(accounts, accountKey, perAccount, now) &&
           !Exhausted(addresses, address, perAddress, now);
}

void SignInLimiter::Failed(std::string_view accountKey, std::string_view address, double now) {
    if (store) {
        store->Bookkeep([&](StoreSession& s) {
            s.signIns.Prune(now - window);
            s.signIns.Count(SignInTable::Kind::Account, accountKey, now, window);
            s.signIns.Count(SignInTable::Kind::Address, address, now, window);
        });
        return;
    }
    std::lock_guard lock(mutex);
    Count(accounts, accountKey, now);
    Count(addresses, address, now);
}

void SignInLimiter::Succeeded(std::string_view accountKey) {
    if (store) {
        store->Bookkeep([&](StoreSession& s) { s.signIns.Clear(SignInTable::Kind::Account, accountKey); });
        return;
    }
    std::lock_guard lock(mutex);
    accounts.erase(std::string(accountKey));
}

} // namespace pixora::server
