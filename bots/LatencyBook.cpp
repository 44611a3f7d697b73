#include "bots/LatencyBook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pixora::bots {
namespace {

// The nearest-rank percentile of sorted values.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty())
        return 0;
    // Of 3 values, p50 gives ceil(1.5) = 2, the middle one, and p99 gives ceil(2.97) = 3, the
    // largest. The clamp keeps a rank of 0 from wrapping below the first index.
    size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

} // namespace

void LatencyBook::Record(const std::string& endpoint, double milliseconds, int status,
                         const std::string& networkError) {
    std::lock_guard lock(mutex);
    Endpoint& e = endpoints[endpoint];
    e.milliseconds.push_back(milliseconds);
    ++e.statuses[status];
    if (status == 0) {
        ++networkErrors;
        // Numbers (milliseconds, ports) aside, so one kind of failure is one line.
        std::string kind;
        for (char c : networkError.substr(0, 120))
            if (!(c >= '0' && c <= '9') || kind.empty() || kind.back() != '#')
                kind.push_back(c >= '0' && c <= '9' ? '#' : c);
        ++errorKinds[endpoint + ": " + kind];
    }
}

size_t LatencyBook::NetworkErrors() const {
    std::lock_guard lock(mutex);
    return networkErrors;
}

size_t LatencyBook::Calls() const {
    std::lock_guard lock(mutex);
    size_t n = 0;
    for (const auto& [name, e] : endpoints)
        n += e.milliseconds.size();
    return n;
}

size_t LatencyBook::ServerErrors() const {
    std::lock_guard lock(mutex);
    size_t n = 0;
    for (const auto& [name, e] : endpoints)
        for (const auto& [status, count] : e.statuses)
            n += status >= 500 ? count : 0;
    return n;
}

void LatencyBook::Report(std::ostream& out) const {
    std::lock_guard lock(mutex);
    char line[256];
    std::snprintf(line, sizeof line, "%-14s %8s %9s %9s %9s  %s\n", "endpoint", "calls", "p50 ms", "p99 ms",
                  "max ms", "statuses");
    out << line;
    for (const auto& [name, e] : endpoints) {
        std::vector<double> sorted = e.milliseconds;
        std::sort(sorted.begin(), sorted.end());
        std::string statuses;
        for (const auto& [status, count] : e.statuses)
            statuses += (statuses.empty() ? "" : " ") + std::to_string(status) + ":" + std::to_string(count);
        std::snprintf(line, sizeof line, "%-14s %8zu %9.1f %9.1f %9.1f  %s\n", name.c_str(), sorted.size(),
                      Percentile(sorted, 50), Percentile(sorted, 99), sorted.empty() ? 0.0 : sorted.back(),
                      statuses.c_str());
        out << line;
    }
    out << "network errors: " << networkErrors << "\n";
    size_t shown = 0;
    for (const auto& [kind, count] : errorKinds) {
        if (++shown > 8)
            break;
        out << "  " << count << " x " << kind << "\n";
    }
}

} // namespace pixora::bots
