#pragma once

#include <atomic>
#include <cstdint>

namespace pixora::server {

// What the store counts for the server's metrics: relaxed atomics, a few
// nanoseconds a transaction, read whenever the metrics are asked for.
struct StoreStats {
    // Transactions begun, of every kind.
    std::atomic<uint64_t> transactions{0};
    // Transactions that lost a race on a shared database and ran again.
    std::atomic<uint64_t> retries{0};
    // Connections opened because no pooled one was idle: the pool never makes
    // a request wait, it grows instead, so this is what a wait would be.
    std::atomic<uint64_t> poolMisses{0};
};

} // namespace pixora::server
