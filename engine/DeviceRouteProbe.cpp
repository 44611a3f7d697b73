#include "engine/DeviceRouteProbe.h"

#include "engine/AsciiCase.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pixora {
namespace {

using SteadyClock = std::chrono::steady_clock;
// A name's addresses are looked up again at most this often.
constexpr auto resolveInterval = std::chrono::seconds(30);

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

std::optional<Address> NumericAddress(const std::string& host) {
    Address address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(443);
        address.length = sizeof(sockaddr_in);
        return address;
    }
    if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(443);
        address.length = sizeof(sockaddr_in6);
        return address;
    }
    return std::nullopt;
}

// connect() on a datagram socket sends nothing: the kernel only picks a route
// and a source address, or says there is none.
bool RouteExists(const Address& address) {
    int fd = ::socket(address.storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        // No such address family means no route; any other failure (out of
        // descriptors) cannot tell, and the requests themselves will find out.
        return errno != EAFNOSUPPORT;
    }
    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
    ::close(fd);
    return result == 0;
}

bool RouteToInternet() {
    // Documentation addresses: never answered, but routed like any public one.
    for (const char* probe : {"192.0.2.1", "2001:db8::1"}) {
        // Dereferencing without a check relies on both literals being valid numeric addresses. One
        // reachable family is enough, so an IPv6-only device still counts as connected.
        if (RouteExists(*NumericAddress(probe)))
            return true;
    }
    return false;
}

bool IsLoopbackName(const std::string& host) {
    const std::string_view suffix = ".localhost";
    // The strict size test keeps a bare ".localhost" from matching. For "app.localhost", 13
    // characters long, the comparison starts at 13 - 10 = 3.
    return host == "localhost" || (host.size() > suffix.size() &&
                                   host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0);
}

} // namespace

// At most one lookup runs at a time, on a thread the resolver owns: the next
// lookup and the resolver's end join it (the end waits for a lookup under way,
// which the system's resolver bounds by its own timeouts).
struct DeviceRouteProbe::Resolver {
    std::mutex mutex;
    std::string host;
    std::vector<Address> addresses;
    bool running = false;
    bool attempted = false;
    SteadyClock::time_point lastStart;
    std::thread worker;

    ~Resolver() {
        if (worker.joinable())
            worker.join();
    }

    // Starts a lookup of name unless one runs or a recent one answered.
    void StartIfDue(const std::string& name) {
        std::lock_guard lock(mutex);
        if (host != name) {
            host = name;
            addresses.clear();
            attempted = false;
        }
        auto now = SteadyClock::now();
        if (running || (attempted && now - lastStart < resolveInterval))
            return;
        // The last lookup has answered: its thread is ending, if not gone.
        if (worker.joinable())
            worker.join();
        running = true;
        attempted = true;
        lastStart = now;
        worker = std::thread([this, name] { Resolve(name); });
    }

    void Resolve(const std::string& name) {
        addrinfo hints{};
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        std::vector<Address> result;
        // The lookup may block for seconds, so it runs before the mutex is taken and HasRoute does
        // not wait for it.
        if (getaddrinfo(name.c_str(), "443", &hints, &found) == 0) {
            for (addrinfo* it = found; it; it = it->ai_next) {
                if (it->ai_addrlen > sizeof(sockaddr_storage))
                    continue;
                Address address;
                std::memcpy(&address.storage, it->ai_addr, it->ai_addrlen);
                address.length = it->ai_addrlen;
                result.push_back(address);
            }
            freeaddrinfo(found);
        }
        std::lock_guard lock(mutex);
        running = false;
        // The host may have changed during the lookup; the result is then discarded. A failed
        // lookup stores an empty list, which sends HasRoute to the public probe.
        if (host == name)
            addresses = std::move(result);
    }

    std::vector<Address> Addresses(const std::string& name) {
        std::lock_guard lock(mutex);
        return host == name ? addresses : std::vector<Address>();
    }
};

DeviceRouteProbe::DeviceRouteProbe() : resolver(std::make_unique<Resolver>()) {}

DeviceRouteProbe::~DeviceRouteProbe() = default;

void DeviceRouteProbe::SetServerAddress(std::string_view address) {
    host = HostOf(address);
}

bool DeviceRouteProbe::HasRoute() {
    if (host.empty())
        return RouteToInternet();
    if (auto numeric = NumericAddress(host))
        return RouteExists(*numeric);
    if (IsLoopbackName(host))
        return true;
    resolver->StartIfDue(host);
    auto addresses = resolver->Addresses(host);
    if (addresses.empty())
        return RouteToInternet();
    for (const auto& address : addresses) {
        if (RouteExists(address))
            return true;
    }
    return false;
}

std::string DeviceRouteProbe::HostOf(std::string_view address) {
    size_t scheme = address.find("://");
    if (scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    address = address.substr(0, address.find_first_of("/?#"));
    size_t at = address.rfind('@');
    if (at != std::string_view::npos)
        address.remove_prefix(at + 1);
    if (!address.empty() && address.front() == '[') {
        size_t close = address.find(']');
        // For "[::1]:8787" the bracket closes at 4, so three characters from 1 give "::1". An
        // unclosed bracket gives an empty host.
        return close == std::string_view::npos ? std::string() : std::string(address.substr(1, close - 1));
    }
    return AsciiLowered(address.substr(0, address.find(':')));
}

} // namespace pixora
