/*
 * Works out which address a request really comes from when proxies stand in front of the server.
 * Parse turns the configured entries into networks of 16 bytes and a prefix length, and Trusts
 * compares an address with them. ClientOf uses Trusts to walk the forwarded addresses, starting
 * from the socket's peer. ProxyLineSource only checks and reads a PROXY line; whether the sender
 * may send one is for its caller to ask.
 */
#include "server/http/TrustedProxies.h"

#include "server/http/HeaderMap.h"

#include <boost/asio/ip/address.hpp>

#include <charconv>

namespace pixora::server {
namespace {

// Keeps empty pieces: "a,,b" gives three parts and an empty text gives one. The parts are views,
// so the text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// The whole text must be a number from 0 to 65535. from_chars takes a minus sign, hence the lower
// bound, and stops at the first odd character, hence the test of `end`.
bool IsPort(std::string_view text) {
    int port = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && port >= 0 &&
           port <= 65535;
}

} // namespace

std::optional<std::array<uint8_t, 16>> TrustedProxies::Bytes(std::string_view address) {
    // Asio reads texts with a NUL at the end; longer texts are no address.
    if (address.empty() || address.size() > 64)
        return std::nullopt;
    boost::system::error_code ec;
    boost::asio::ip::address parsed = boost::asio::ip::make_address(std::string(address), ec);
    if (ec)
        return std::nullopt;
    if (parsed.is_v4())
        return boost::asio::ip::make_address_v6(boost::asio::ip::v4_mapped, parsed.to_v4()).to_bytes();
    return parsed.to_v6().to_bytes();
}

std::optional<TrustedProxies> TrustedProxies::Parse(const std::vector<std::string>& entries,
                                                    std::string* error) {
    TrustedProxies proxies;
    for (const std::string& entry : entries) {
        std::string_view text = entry;
        size_t slash = text.find('/');
        std::optional<std::array<uint8_t, 16>> bytes = Bytes(text.substr(0, slash));
        // The written form decides, not the bytes: an IPv4-mapped address has a colon, so its
        // prefix is counted out of 128.
        const bool v4 = bytes && text.substr(0, slash).find(':') == std::string_view::npos;
        int bits = 128;
        bool good = bytes.has_value();
        if (good && slash != std::string_view::npos) {
            std::string_view prefix = text.substr(slash + 1);
            auto [end, ec] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), bits);
            good = !prefix.empty() && ec == std::errc() && end == prefix.data() + prefix.size() &&
                   bits >= 0 && bits <= (v4 ? 32 : 128);
            // An IPv4 prefix moves behind the 96 bits of the mapped form, so /8 becomes 104.
            // Without a slash, `bits` stays 128 and matches one address.
            if (v4)
                bits += 96;
        }
        if (!good) {
            if (error)
                *error = "\"" + entry + "\" is no address or network (like 10.0.0.7 or 10.0.0.0/8)";
            return std::nullopt;
        }
        proxies.networks.push_back({*bytes, bits});
    }
    return proxies;
}

bool TrustedProxies::Trusts(std::string_view address) const {
    if (networks.empty())
        return false;
    std::optional<std::array<uint8_t, 16>> bytes = Bytes(address);
    if (!bytes)
        return false;
    for (const Network& network : networks) {
        int bits = network.prefixBits;
        size_t i = 0;
        // Whole bytes are compared first. An IPv4 /12 is stored as 108 bits: 13 bytes here, then 4
        // bits left for the mask 0xF0.
        for (; bits >= 8; bits -= 8, ++i)
            if ((*bytes)[i] != network.bytes[i])
                break;
        // Eight or more bits left means the loop broke off at a byte that differs.
        if (bits >= 8)
            continue;
        const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - bits));
        // The test for 0 comes first, because after a full 128-bit match `i` is 16, past the end
        // of the arrays.
        if (bits == 0 || ((*bytes)[i] & mask) == (network.bytes[i] & mask))
            return true;
    }
    return false;
}

std::string TrustedProxies::ClientOf(const std::string& peer,
                                     const std::vector<std::string_view>& forwardedFor) const {
    if (!Trusts(peer))
        return peer;
    std::vector<std::string_view> hops;
    for (std::string_view value : forwardedFor)
        for (std::string_view hop : Split(value, ','))
            hops.push_back(TrimHeaderSpace(hop));
    // Proxies append the address they saw, so the last hop is the nearest. The walk goes backwards
    // and moves the client one hop out as long as the hop before it is a listed proxy.
    std::string client = peer;
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        if (!Bytes(*hop))
            break;
        client = std::string(*hop);
        if (!Trusts(client))
            break;
    }
    return client;
}

std::optional<std::string> TrustedProxies::ProxyLineSource(std::string_view line) {
    // The 2 stands for the CRLF that the line comes without, so 105 characters are the most that
    // pass.
    if (line.size() + 2 > maxProxyLine)
        return std::nullopt;
    // A doubled space makes an empty word, which changes the count and fails the form below.
    std::vector<std::string_view> words = Split(line, ' ');
    if (words.size() >= 2 && words[0] == "PROXY" && words[1] == "UNKNOWN")
        return std::string();
    if (words.size() != 6 || words[0] != "PROXY" || (words[1] != "TCP4" && words[1] != "TCP6"))
        return std::nullopt;
    // Both addresses must be of the family the line names: a colon is required for TCP6 and
    // refused for TCP4, so an IPv4-mapped address does not pass as TCP4.
    for (size_t i : {size_t(2), size_t(3)}) {
        const bool colon = words[i].find(':') != std::string_view::npos;
        if (!Bytes(words[i]) || colon != (words[1] == "TCP6"))
            return std::nullopt;
    }
    if (!IsPort(words[4]) || !IsPort(words[5]))
        return std::nullopt;
    return std::string(words[2]);
}

} // namespace pixora::server
