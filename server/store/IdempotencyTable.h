#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixora::server {

class Database;

// The answers of requests that carried an Idempotency-Key, so that a repeat
// (after a restart, or at another instance on the same database) gets the
// first answer and is not applied again. A request claims its row before it
// runs, so of two that arrive at once only one runs; the row holds status 0
// until the answer is settled. Rows are found by a hash of the caller, path
// and key; the body is kept as the caller seals it.
class IdempotencyTable {
public:
    struct Kept {
        std::string fingerprint;
        // 0 while the claiming request is still running.
        int status = 0;
        std::string contentType;
        std::string body;
    };
    struct ClaimTimes {
        double now = 0;
        // A settled row stored before this has expired and may be claimed again.
        double expiredBefore = 0;
        // So may a claim made before this that never settled (its server died).
        double abandonedBefore = 0;
    };

    explicit IdempotencyTable(Database& db) : db(db) {}

    // True when this caller holds the claim on id now: no row was there, or
    // only an expired or abandoned one. False when another holds or settled it.
    bool Claim(std::string_view id, std::string_view fingerprint, const ClaimTimes& times);
    // The row of id, settled or claimed, unless it is older than notBefore.
    std::optional<Kept> Find(std::string_view id, double notBefore);
    // Puts the answer into the claimed row of id.
    void Settle(std::string_view id, const Kept& kept, double at);
    // Drops the unsettled claim on id (its request applied nothing).
    void Release(std::string_view id);
    // Drops every unsettled claim: only for a database one process serves, at
    // its start, when no claim's request can still be running.
    void ReleaseAll();
    void Prune(double before);

private:
    Database& db;
};

} // namespace pixora::server
