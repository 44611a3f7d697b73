#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora::server {

// The proxies (load balancers) in front of the server whose word on the
// client's address is taken: only a connection from one of them may name its
// client, in X-Forwarded-For or in a PROXY protocol (version 1) line. From
// anyone else those are ignored and the socket's peer is the client, so no
// client can pick the address the sign-in and registration limits count.
class TrustedProxies {
public:
    // Addresses ("10.0.0.7", "::1") or networks ("10.0.0.0/8", "fd00::/8").
    // Nothing (and the error's text) when an entry is neither.
    static std::optional<TrustedProxies> Parse(const std::vector<std::string>& entries,
                                               std::string* error = nullptr);

    bool Empty() const { return networks.empty(); }
    bool Trusts(std::string_view address) const;

    // The client of a request from `peer` that carries these X-Forwarded-For
    // values (in header order): the nearest address in the list that is no
    // trusted proxy, walking from the peer outwards; the farthest one when
    // every hop is trusted. The walk ends at an entry that is no address,
    // with the hop that sent it. A peer that is no trusted proxy is the client.
    std::string ClientOf(const std::string& peer, const std::vector<std::string_view>& forwardedFor) const;

    // A PROXY protocol version 1 line ("PROXY TCP4 <src> <dst> <sport>
    // <dport>", without its CRLF): the source address, empty for "PROXY
    // UNKNOWN" (the peer stands), nothing for a line that breaks the form.
    static std::optional<std::string> ProxyLineSource(std::string_view line);
    // The longest line the protocol allows, CRLF included.
    static constexpr size_t maxProxyLine = 107;

private:
    struct Network {
        std::array<uint8_t, 16> bytes{};
        int prefixBits = 0;
    };
    // An address as 16 bytes, IPv4 as IPv4-mapped IPv6, so both forms match.
    static std::optional<std::array<uint8_t, 16>> Bytes(std::string_view address);

    std::vector<Network> networks;
};

} // namespace pixora::server
