/*
 * Decides whether a registration may go ahead, using a token bucket for the whole server and a
 * counting window per address. Admit checks the bucket first, then the address, and takes a token
 * only once both agree. One mutex guards the limits, the bucket and the windows, so new limits
 * never change halfway through a decision.
 */
#include "server/http/RegistrationLimiter.h"

#include <algorithm>
#include <cmath>

namespace pixora::server {
namespace {

// Addresses kept before the ended windows are swept out.
constexpr size_t sweepAbove = 65536;

// At least 1, because Admit's 0 means admitted: a wait of 0.025 seconds becomes 1.
int WholeSeconds(double seconds) {
    return std::max(1, static_cast<int>(std::ceil(seconds)));
}

} // namespace

RegistrationLimiter::RegistrationLimiter(Limits limits, Now now) : limits(limits), now(std::move(now)) {}

void RegistrationLimiter::SetLimits(Limits fresh) {
    std::lock_guard lock(mutex);
    limits = fresh;
}

int RegistrationLimiter::Admit(const std::string& address) {
    const double t = now();
    std::lock_guard lock(mutex);
    // The rate in all first: a refusal there keeps no trace of the address.
    if (limits.perSecond > 0) {
        const double burst = limits.perSecond;
        // At 20 a second, 0.5 tokens and 0.1 seconds passed make 2.5; the cap stops a quiet spell
        // from saving up more than one burst.
        tokens = started ? std::min(burst, tokens + (t - refilledAt) * limits.perSecond) : burst;
        started = true;
        refilledAt = t;
        if (tokens < 1)
            return WholeSeconds((1 - tokens) / limits.perSecond);
    }
    if (limits.perAddress > 0) {
        // A sweep walks the whole map, so it runs at most once a second even while the map stays
        // large.
        if (windows.size() >= sweepAbove && t - sweptAt >= 1) {
            sweptAt = t;
            Prune(t);
        }
        Window& window = windows[address];
        if (window.count == 0 || t - window.start >= limits.windowSeconds)
            window = Window{t, 0};
        if (window.count >= limits.perAddress)
            return WholeSeconds(window.start + limits.windowSeconds - t);
        ++window.count;
    }
    // Spent last, so an address refused by its own window uses up none of the shared rate.
    if (limits.perSecond > 0)
        tokens -= 1;
    return 0;
}

void RegistrationLimiter::Prune(double t) {
    std::erase_if(windows, [&](const auto& entry) { return t - entry.second.start >= limits.windowSeconds; });
}

} // namespace pixora::server
