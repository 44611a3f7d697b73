/*
 * Counts answered requests and their durations by route and status, and writes them in the
 * Prometheus text format. The set of routes is fixed by the constructor, so lookups need no lock;
 * inside a route, status slots are claimed by compare-and-swap as statuses first appear. Observe
 * updates the slot's atomics, and Write turns the separate buckets into the cumulative ones a
 * histogram needs. A status of 0 marks a slot not yet claimed, so readers pass over it.
 */
#include "server/http/RequestMetrics.h"

#include <algorithm>

namespace pixora::server {
namespace {

// Marks the last slot of a route, which gathers the statuses that found no slot of their own.
// Being negative, it cannot be mistaken for an HTTP status or for the 0 of a free slot.
constexpr int overflowStatus = -1;

} // namespace

// Adds the catch-all route and removes duplicates, so each name has one Route and the output is
// sorted by name. RouteOf depends on the catch-all being there.
RequestMetrics::RequestMetrics(const std::vector<std::string>& names) {
    std::vector<std::string> sorted = names;
    sorted.push_back(std::string(otherRoute));
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const std::string& name : sorted) {
        // Each Route has its own allocation, so the pointers in byName stay valid while the vector
        // grows.
        routes.push_back(std::make_unique<Route>());
        routes.back()->name = name;
        byName[routes.back()->name] = routes.back().get();
    }
}

// Unknown names fall back to the catch-all route, which keeps arbitrary request paths from
// creating new metric series.
RequestMetrics::Route& RequestMetrics::RouteOf(std::string_view route) const {
    auto found = byName.find(route);
    return *(found != byName.end() ? found->second : byName.at(otherRoute));
}

RequestMetrics::Slot* RequestMetrics::SlotOf(Route& route, int status) {
    for (size_t i = 0; i + 1 < slotsPerRoute; ++i) {
        Slot& slot = route.slots[i];
        int held = slot.status.load(std::memory_order_acquire);
        // When another thread wins the slot, the failed exchange loads its status into held. If
        // both came with 404, the check below then matches and they share the slot; otherwise the
        // search moves on. A claimed slot never changes its status, so one status cannot end up in
        // two slots.
        if (held == 0 && slot.status.compare_exchange_strong(held, status, std::memory_order_acq_rel))
            return &slot;
        if (held == status)
            return &slot;
    }
    // The loop leaves this slot out, so it is reached only when the others hold different
    // statuses. The store can be repeated freely, as the value is always the same.
    Slot& last = route.slots.back();
    last.status.store(overflowStatus, std::memory_order_relaxed);
    return &last;
}

void RequestMetrics::Observe(std::string_view route, int status, double seconds) {
    Slot& slot = *SlotOf(RouteOf(route), status);
    slot.count.fetch_add(1, std::memory_order_relaxed);
    // A negative duration counts as 0, since converting a negative double to an unsigned integer
    // is undefined.
    slot.sumNanoseconds.fetch_add(static_cast<uint64_t>(std::max(0.0, seconds) * 1e9),
                                  std::memory_order_relaxed);
    // Finds the first bound not below the duration, so a request exactly on a bound belongs to it,
    // as the "le" label requires. With bounds 0.1 and 0.5, a request of 0.3 would go to the
    // second. One above the last bound enters no bucket and shows up only in the count, and so
    // under +Inf.
    const size_t bucket = std::lower_bound(bounds.begin(), bounds.end(), seconds) - bounds.begin();
    if (bucket < bounds.size())
        slot.buckets[bucket].fetch_add(1, std::memory_order_relaxed);
}

// Statuses gathered in the overflow slot are not found under their own number and give 0.
uint64_t RequestMetrics::Count(std::string_view route, int status) const {
    for (const Slot& slot : RouteOf(route).slots)
        if (slot.status.load(std::memory_order_acquire) == status)
            return slot.count.load(std::memory_order_relaxed);
    return 0;
}

uint64_t RequestMetrics::CountOfStatus(int status) const {
    uint64_t total = 0;
    for (const auto& route : routes)
        for (const Slot& slot : route->slots)
            if (slot.status.load(std::memory_order_acquire) == status)
                total += slot.count.load(std::memory_order_relaxed);
    return total;
}

void RequestMetrics::Write(MetricsText& out) const {
    auto statusLabel = [](int status) {
        return status == overflowStatus ? std::string("other") : std::to_string(status);
    };
    out.Family("pixora_http_requests_total", "counter", "Requests answered, by route and status.");
    for (const auto& route : routes)
        for (const Slot& slot : route->slots)
            if (int status = slot.status.load(std::memory_order_acquire); status != 0)
                out.Sample("pixora_http_requests_total",
                           {{"route", route->name}, {"status", statusLabel(status)}},
                           static_cast<double>(slot.count.load(std::memory_order_relaxed)));
    // A second pass over the routes, because the text format wants the samples of one family kept
    // together.
    out.Family("pixora_http_request_duration_seconds", "histogram",
               "Time from a request read to its answer made, by route and status.");
    for (const auto& route : routes)
        for (const Slot& slot : route->slots) {
            const int status = slot.status.load(std::memory_order_acquire);
            if (status == 0)
                continue;
            const std::string code = statusLabel(status);
            // Read once: the buckets, sum and count of one sample may be a
            // request apart, which a scrape tolerates.
            uint64_t cumulative = 0;
            // Each stored bucket holds just its own requests, so the running sum makes them
            // cumulative: 2, 3 and 1 are written as 2, 5 and 6.
            for (size_t i = 0; i < bounds.size(); ++i) {
                cumulative += slot.buckets[i].load(std::memory_order_relaxed);
                const std::string le = MetricsText::Number(bounds[i]);
                out.Sample("pixora_http_request_duration_seconds_bucket",
                           {{"route", route->name}, {"status", code}, {"le", le}},
                           static_cast<double>(cumulative));
            }
            const uint64_t count = slot.count.load(std::memory_order_relaxed);
            // Requests may arrive between reading the buckets and the count. Taking the larger
            // keeps +Inf from falling below the last bucket, and the count sample below uses the
            // same value because the two must be equal.
            out.Sample("pixora_http_request_duration_seconds_bucket",
                       {{"route", route->name}, {"status", code}, {"le", "+Inf"}},
                       static_cast<double>(std::max(count, cumulative)));
            out.Sample("pixora_http_request_duration_seconds_sum", {{"route", route->name}, {"status", code}},
                       static_cast<double>(slot.sumNanoseconds.load(std::memory_order_relaxed)) / 1e9);
            out.Sample("pixora_http_request_duration_seconds_count",
                       {{"route", route->name}, {"status", code}},
                       static_cast<double>(std::max(count, cumulative)));
        }
}

} // namespace pixora::server
