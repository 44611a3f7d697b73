#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace pixora::bots {

// Every answer the swarm got, by endpoint: how long it took, its status (0
// for a network failure) and, for network failures, what went wrong. The
// bots' threads record into one book.
class LatencyBook {
public:
    void Record(const std::string& endpoint, double milliseconds, int status,
                const std::string& networkError = {});

    size_t Calls() const;
    size_t NetworkErrors() const;
    // Answers with a 5xx status.
    size_t ServerErrors() const;

    // One line per endpoint: calls, p50, p99 and max in milliseconds, and the
    // count of each status; then the network errors with a few examples.
    void Report(std::ostream& out) const;

private:
    mutable std::mutex mutex;
    struct Endpoint {
        std::vector<double> milliseconds;
        std::map<int, size_t> statuses;
    };
    std::map<std::string, Endpoint> endpoints;
    size_t networkErrors = 0;
    std::map<std::string, size_t> errorKinds;
};

} // namespace pixora::bots
