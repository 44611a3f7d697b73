#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pixora::server {

// How many registrations the server takes: per address within a window, and
// in all at a steady rate with a short burst. Each registration costs a
// password hash (about 90 ms and 64 MiB), so these keep a burst from filling
// the queue of hashes that sign-ins wait in too. Thread-safe.
class RegistrationLimiter {
public:
    struct Limits {
        int perAddress = 10; // 0: no limit per address
        int windowSeconds = 600;
        int perSecond = 20; // 0: no limit in all; the burst is as many
    };
    using Now = std::function<double()>; // steady seconds

    RegistrationLimiter(Limits limits, Now now);

    // 0 when a registration from `address` may go ahead (it is counted);
    // otherwise the whole seconds to wait before the next one is taken.
    int Admit(const std::string& address);
    // Takes new limits (a settings reload); the counts so far stay.
    void SetLimits(Limits fresh);

private:
    struct Window {
        double start = 0;
        int count = 0;
    };
    void Prune(double now);

    Limits limits;
    Now now;
    std::mutex mutex;
    std::unordered_map<std::string, Window> windows;
    double tokens = 0;
    double refilledAt = 0;
    double sweptAt = 0;
    bool started = false;
};

} // namespace pixora::server
