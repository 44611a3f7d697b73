#include "server/game/SignInLimiter.h"

#include "server/store/Store.h"

namespace pixora::server {

bool SignInLimiter::SharedReserve(std::string_view accountKey, std::string_view address, double now) {
    // The account's row is counted first, then the address's, by every
    // instance alike: each count holds its row until the commit, so attempts
    // at once take turns and none gets past a used-up count.
    return store->Bookkeep([&](StoreSession& s) {
        s.signIns.Prune(now - window);
        if (!s.signIns.CountBelow(SignInTable::Kind::Account, accountKey, perAccount, now, window))
            return false;
        if (s.signIns.CountBelow(SignInTable::Kind::Address, address, perAddress, now, window))
            return true;
        s.signIns.GiveBack(SignInTable::Kind::Account, accountKey);
        return false;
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

void SignInLimiter::GiveBack(Buckets& buckets, std::string_view key) {
    auto it = buckets.find(std::string(key));
    if (it != buckets.end() && it->second.failures > 0)
        --it->second.failures;
}

bool SignInLimiter::Reserve(std::string_view accountKey, std::string_view address, double now) {
    if (store)
        return SharedReserve(accountKey, address, now);
    std::lock_guard lock(mutex);
    if (Exhausted(accounts, accountKey, perAccount, now) || Exhausted(addresses, address, perAddress, now))
        return false;
    Count(accounts, accountKey, now);
    Count(addresses, address, now);
    return true;
}

void SignInLimiter::Succeeded(std::string_view accountKey, std::string_view address) {
    if (store) {
        store->Bookkeep([&](StoreSession& s) {
            s.signIns.Clear(SignInTable::Kind::Account, accountKey);
            s.signIns.GiveBack(SignInTable::Kind::Address, address);
        });
        return;
    }
    std::lock_guard lock(mutex);
    accounts.erase(std::string(accountKey));
    GiveBack(addresses, address);
}

} // namespace pixora::server
