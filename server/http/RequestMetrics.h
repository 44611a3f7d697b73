#pragma once

#include "server/http/MetricsText.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pixora::server {

// Requests counted per route and status, with their latency as a histogram
// (seconds, from the request being read to its answer being made). The routes
// are fixed when the server starts; a path of none of them counts as "other".
// Counting takes no lock: a route's statuses sit in a few slots claimed once
// with a compare-and-swap, and every count is a relaxed atomic add.
class RequestMetrics {
public:
    static constexpr std::array<double, 14> bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                      0.1,    0.25,  0.5,    1,     2.5,  5,     10};
    static constexpr std::string_view otherRoute = "other";

    explicit RequestMetrics(const std::vector<std::string>& routes);

    // route: one of the routes given, else it counts as "other".
    void Observe(std::string_view route, int status, double seconds);
    // The requests of a route answered with a status.
    uint64_t Count(std::string_view route, int status) const;
    // Requests answered with a status, on every route.
    uint64_t CountOfStatus(int status) const;
    // pixora_http_requests_total and pixora_http_request_duration_seconds.
    void Write(MetricsText& out) const;

private:
    // Statuses one route answers with; beyond them they share the last slot
    // (status label "other"), which a route never fills in practice.
    static constexpr size_t slotsPerRoute = 12;
    struct Slot {
        std::atomic<int> status{0};
        std::atomic<uint64_t> count{0};
        std::atomic<uint64_t> sumNanoseconds{0};
        std::array<std::atomic<uint64_t>, bounds.size()> buckets{};
    };
    struct Route {
        std::string name;
        std::array<Slot, slotsPerRoute> slots;
    };
    Route& RouteOf(std::string_view route) const;
    static Slot* SlotOf(Route& route, int status);

    std::vector<std::unique_ptr<Route>> routes;
    // Read only once built: lookups take no lock.
    std::unordered_map<std::string_view, Route*> byName;
};

} // namespace pixora::server
