#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pixora::server {

class Store;

// Counts failed sign-ins per account and per address in fixed windows. Once
// either count is used up, further attempts are refused before any password
// is hashed, so guessing costs the guesser time and the server nothing.
// An attempt is counted as a failure when it is let through, before its
// password is checked: of any number of guesses at once, only as many as the
// counts allow are checked. One that turns out right gives its count back.
// A lone server counts in memory; servers that share one database count in
// it (ShareThrough), so the allowance is the same whichever one is asked.
class SignInLimiter {
public:
    SignInLimiter(int perAccount, int perAddress, double windowSeconds)
        : perAccount(perAccount), perAddress(perAddress), window(windowSeconds) {}

    void ShareThrough(Store& shared) { store = &shared; }

    // Counts an attempt for the account and the address when both still
    // allow one; false (and nothing counted) when either is used up.
    bool Reserve(std::string_view accountKey, std::string_view address, double now);
    // The reserved attempt had the right password: the account's count is
    // cleared and the address's attempt given back.
    void Succeeded(std::string_view accountKey, std::string_view address);

private:
    struct Bucket {
        double start = 0;
        int failures = 0;
    };
    using Buckets = std::unordered_map<std::string, Bucket>;

    bool Exhausted(Buckets& buckets, std::string_view key, int limit, double now);
    void Count(Buckets& buckets, std::string_view key, double now);
    static void GiveBack(Buckets& buckets, std::string_view key);

    bool SharedReserve(std::string_view accountKey, std::string_view address, double now);

    Store* store = nullptr;
    int perAccount;
    int perAddress;
    double window;
    std::mutex mutex;
    Buckets accounts;
    Buckets addresses;
};

} // namespace pixora::server
