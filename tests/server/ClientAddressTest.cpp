// Which address a request counts as its client's: the socket's peer, or what
// a trusted load balancer says in X-Forwarded-For or a PROXY line.
#include "server/http/TrustedProxies.h"
#include "tests/server/RawConnection.h"
#include "tests/server/ServerFixture.h"

namespace pixora::server::test {
namespace {

// ASSERT macros cannot stand in a function that returns a value, so a failed parse is recorded
// with EXPECT and the test goes on with a default list instead of reading an empty optional.
TrustedProxies Trusting(const std::vector<std::string>& entries) {
    std::optional<TrustedProxies> proxies = TrustedProxies::Parse(entries);
    EXPECT_TRUE(proxies);
    return proxies.value_or(TrustedProxies{});
}

TEST(TrustedProxies, TrustsListedAddressesAndNetworks) {
    const TrustedProxies proxies = Trusting({"10.0.0.0/8", "192.168.1.7", "fd00::/8", "127.0.0.1"});
    const std::pair<const char*, bool> cases[] = {
        {"10.1.2.3", true},        {"11.0.0.1", false}, {"192.168.1.7", true}, {"192.168.1.8", false},
        {"::ffff:10.9.9.9", true}, {"fd12::1", true},   {"fe80::1", false},    {"127.0.0.1", true},
        {"not an address", false}, {"", false},
    };
    for (const auto& [address, trusted] : cases)
        EXPECT_EQ(proxies.Trusts(address), trusted) << address;
    // A prefix of 0 leaves no bits to compare, so it takes in every IPv4 address. An empty list
    // trusts no one, not even loopback.
    EXPECT_TRUE(Trusting({"0.0.0.0/0"}).Trusts("8.8.8.8"));
    EXPECT_FALSE(Trusting({}).Trusts("127.0.0.1"));
    // The entries fail for a prefix beyond 32 or 128 bits, a missing prefix, a host name, and text
    // after the prefix. The error must quote the entry, so that it can be found in a longer list.
    for (const char* bad : {"10.0.0.0/33", "10.0.0.0/", "fd00::/129", "proxy.example", "10.0.0.0/8x"}) {
        std::string error;
        EXPECT_FALSE(TrustedProxies::Parse({bad}, &error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

TEST(TrustedProxies, TheClientIsTheNearestHopNoProxyVouchesFor) {
    const TrustedProxies proxies = Trusting({"10.0.0.0/8"});
    struct Case {
        std::string peer;
        // One element for each header, and each may itself be a comma-separated list. The views
        // point into string literals, so they stay valid for the whole test.
        std::vector<std::string_view> forwardedFor;
        std::string client;
    };
    const Case cases[] = {
        {"203.0.113.5", {"198.51.100.1"}, "203.0.113.5"}, // an untrusted peer names no one
        {"10.0.0.2", {}, "10.0.0.2"},
        {"10.0.0.2", {"198.51.100.1"}, "198.51.100.1"},
        // The client may put anything first: only what the proxies added counts.
        {"10.0.0.2", {"1.1.1.1, 198.51.100.1"}, "198.51.100.1"},
        {"10.0.0.2", {"1.1.1.1, 198.51.100.1, 10.0.0.9"}, "198.51.100.1"},
        {"10.0.0.2", {"1.1.1.1", "198.51.100.1 , 10.0.0.9"}, "198.51.100.1"}, // several headers, in order
        {"10.0.0.2", {"10.0.0.8, 10.0.0.9"}, "10.0.0.8"},                     // every hop trusted
        {"10.0.0.2", {"garbage, 10.0.0.9"}, "10.0.0.9"},                      // the hop that sent garbage
        {"10.0.0.2", {""}, "10.0.0.2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proxies.ClientOf(c.peer, c.forwardedFor), c.client) << c.peer;
}

// Three outcomes must be kept apart: an address, an empty string for a valid line that names no
// source (UNKNOWN), and nullopt for a line that is not valid. Lines are given without their
// closing CRLF.
TEST(TrustedProxies, ProxyLines) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"PROXY TCP4 198.51.100.7 10.0.0.1 56324 443", "198.51.100.7"},
        {"PROXY TCP6 2001:db8::7 2001:db8::1 56324 443", "2001:db8::7"},
        {"PROXY UNKNOWN", ""},
        {"PROXY UNKNOWN ffff::1 ffff::2 1 2", ""},
        {"PROXY TCP4 2001:db8::7 10.0.0.1 1 2", std::nullopt}, // the family must match
        {"PROXY TCP4 198.51.100.7 10.0.0.1 1", std::nullopt},
        {"PROXY TCP4 198.51.100.7 10.0.0.1 1 70000", std::nullopt},
        {"PROXY TCP4 host 10.0.0.1 1 2", std::nullopt},
        {"GET / HTTP/1.1", std::nullopt},
        {"PROXY  TCP4 198.51.100.7 10.0.0.1 1 2", std::nullopt},
    };
    for (const auto& [line, source] : cases)
        EXPECT_EQ(TrustedProxies::ProxyLineSource(line), source) << line;
    // At 131 characters this is longer than a line of this form may be, and its source is no
    // address either.
    EXPECT_FALSE(TrustedProxies::ProxyLineSource("PROXY TCP4 " + std::string(120, '1')));
}

class ClientAddressApi : public ServerFixture {
protected:
    // Each test calls Start itself, because the http options it sets have to be in place before
    // the server starts.
    ClientAddressApi() { startInSetUp = false; }

    // The JSON is put together by hand, so names and passwords must not need escaping. A transport
    // failure gives status 0, which matches no status a test expects.
    Answer SignInFrom(const std::string& forwardedFor, const std::string& name, const std::string& password) {
        httplib::Headers headers{{"X-Forwarded-For", forwardedFor}};
        auto result = client->Post(PathOf(Endpoint::Login).c_str(), headers,
                                   R"({"credential":")" + name + R"(","password":")" + password + R"("})",
                                   "application/json");
        return result ? Answer{result->status, result->body} : Answer{0, "transport error"};
    }
    // Unknown names, so only the address's count fills up.
    void GuessFrom(const std::string& forwardedFor) {
        // Uses up exactly the limit: each of these guesses still answers 401, and the next sign-in
        // from the same address is the first to get 429.
        for (int i = 0; i < settings.accounts.failuresPerAddress; ++i)
            EXPECT_EQ(SignInFrom(forwardedFor, "nobody" + std::to_string(i), "password1").status, 401);
    }
};

// Behind a load balancer, one guesser's failures do not lock every player
// out; without one listed, a forged X-Forwarded-For escapes no count.
TEST_F(ClientAddressApi, TheAddressLimitCountsTheClientBehindATrustedProxy) {
    Start();
    Register("Ann");
    GuessFrom("203.0.113.9");
    EXPECT_EQ(SignInFrom("198.51.100.7", "Ann", "password1").status, 429)
        << "a forged header changes nothing";
    Stop();

    // The same loopback peer is now a trusted proxy, so the header decides which address is
    // counted. Ann's account from the first half is still there after the restart.
    http.trustedProxies = Trusting({"127.0.0.1"});
    Start();
    EXPECT_EQ(SignInFrom("198.51.100.8", "Ann", "password1").status, 200) << "another client";
    GuessFrom("203.0.113.10");
    EXPECT_EQ(SignInFrom("203.0.113.10", "Ann", "password1").status, 429) << "the guesser's own address";
    EXPECT_EQ(SignInFrom("198.51.100.8", "Ann", "password1").status, 200);
    // The per-account count still holds whatever the address.
    for (int i = 0; i < settings.accounts.failuresPerAccount; ++i)
        EXPECT_EQ(SignInFrom("198.51.100." + std::to_string(20 + i), "Ann", "wrong-pass").status, 401);
    // The wrong passwords above each came from a new address, so no address has more than one
    // failure. A correct password from yet another address can be refused only by the account's
    // own count.
    EXPECT_EQ(SignInFrom("198.51.100.99", "Ann", "password1").status, 429);
}

TEST_F(ClientAddressApi, AProxyLineNamesTheClientOfATrustedProxysConnection) {
    http.trustedProxies = Trusting({"127.0.0.1"});
    http.proxyProtocol = true;
    Start();
    // Ann is registered directly in the game, because each connection to the server must now open
    // with a PROXY line and the fixture's usual client does not send one.
    ASSERT_TRUE(game->accounts.Register("Ann", "password1", "ann@example.com").Ok());
    // Opens a new connection for each sign-in, since the PROXY line comes once, ahead of the first
    // request, and names the source for that connection.
    auto signIn = [&](const std::string& source, const std::string& name) {
        RawConnection raw;
        EXPECT_TRUE(raw.Open(api->Port()));
        const std::string body = R"({"credential":")" + name + R"(","password":"password1"})";
        raw.Send("PROXY TCP4 " + source + " 127.0.0.1 40000 80\r\nPOST " + PathOf(Endpoint::Login) +
                 " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n\r\n" + body);
        std::string answer = raw.ReadAnswer();
        // "HTTP/1.1 " is nine characters long, so the three from index 9 are the status code. An
        // answer too short to hold one becomes "none".
        return answer.size() > 12 ? answer.substr(9, 3) : "none";
    };
    for (int i = 0; i < settings.accounts.failuresPerAddress; ++i)
        EXPECT_EQ(signIn("203.0.113.9", "nobody" + std::to_string(i)), "401");
    EXPECT_EQ(signIn("203.0.113.9", "Ann"), "429") << "the guesser's address is used up";
    EXPECT_EQ(signIn("198.51.100.7", "Ann"), "200") << "another client behind the same proxy";
    // A connection that does not open with a PROXY line is closed unanswered.
    RawConnection plain;
    ASSERT_TRUE(plain.Open(api->Port()));
    plain.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(plain.ReadAnswer(), "");
}

} // namespace
} // namespace pixora::server::test
