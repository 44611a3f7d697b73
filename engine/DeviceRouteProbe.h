#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pixora {

// Tells whether the kernel has a route to a server without sending anything:
// connect() on a UDP socket only picks a route. Numeric hosts are probed
// directly; host names are resolved on a background thread of the probe's own
// (a lookup can take seconds offline and the caller runs on the frame) and,
// until an answer is there, the probe asks for a route to the public internet
// instead. The probe's end waits for a lookup under way.
class DeviceRouteProbe {
public:
    DeviceRouteProbe();
    ~DeviceRouteProbe();
    DeviceRouteProbe(const DeviceRouteProbe&) = delete;
    DeviceRouteProbe& operator=(const DeviceRouteProbe&) = delete;

    // The server's address ("https://host:port/path", "host", "[::1]:8787").
    void SetServerAddress(std::string_view address);
    const std::string& Host() const { return host; }
    bool HasRoute();

    // The host part of an address, without brackets; empty when there is none.
    static std::string HostOf(std::string_view address);

private:
    struct Resolver;
    std::string host;
    std::unique_ptr<Resolver> resolver;
};

} // namespace pixora
