#include "RequestLayerFixture.h"

#include "engine/Config.h"
#include "protocol/EndpointTable.h"
#include "protocol/records/SyncData.h"

#include <map>
#include <set>

namespace pixora {
namespace {

// The endpoint file of the repository, with the base address moved by the
// environment layer as a player's PIXORA_ENDPOINTS_SERVER_URL would.
EndpointConfig FromRepositoryFile(const std::string& base) {
    // The path is relative, so the tests have to run from the repository's root. The environment
    // value wins over the file's, which moves the base address and leaves the paths as the file
    // has them.
    Config config;
    EXPECT_TRUE(config.AddDefaultsFile("config/endpoints.toml"));
    config.SetEnvironment({{Config::EnvironmentName("endpoints.server_url"), base}});
    return EndpointConfig::FromConfig(config);
}

// Rows of the table below must stay in number order starting at 1, because the defaults test finds
// endpoint n at index n - 1.
struct Expected {
    int number;
    const char* method;
    const char* path; // appended to the base address
};

// clang-format off
const Expected everyEndpoint[] = {
    {1, "GET", "validate"},   {2, "GET", "invited_users"}, {3, "POST", "fetch_user"},     {4, "POST", "refer_user"},
    {5, "POST", "refer_user"}, {6, "POST", "login"},       {7, "POST", "register"},       {8, "POST", "change_password"},
    {9, "POST", "map"},       {10, "POST", "map/create"},  {11, "POST", "map/deactivate"}, {12, "POST", "maps"},
    {13, "POST", "sync"},     {14, "POST", "mined_pixels"}, {15, "POST", "player_id"},    {16, "POST", "/subscribe_map"},
    {17, "POST", "get_pixel"}, {18, "POST", "mine_pixel"}, {19, "POST", "reduce_timer"},  {20, "POST", "rewards"},
    {21, "POST", "jam_bonus"}, {22, "GET", "jam_timer"},
};
// clang-format on

using EndpointTableTest = RequestLayerFixture;

// Every endpoint's address comes from the one file, reaches the server as the
// path it names (the subscribe path keeps its empty segment), with its method.
TEST_F(EndpointTableTest, EveryEndpointIsAddressedFromTheEndpointFile) {
    // A new endpoint fails here until it gets a row, so none goes unchecked.
    ASSERT_EQ(std::size(everyEndpoint), static_cast<size_t>(EndpointTable::count));
    const EndpointConfig endpoints = FromRepositoryFile(server.BaseUrl());
    // Success for every path leaves the repeating endpoints nothing to repeat; the count after the
    // loop needs exactly one request per row.
    server.SetFallback(ScriptedServer::Json(200, "{}"));
    for (const Expected& e : everyEndpoint) {
        auto options = EndpointTable::Options(e.number, endpoints);
        ASSERT_TRUE(options) << e.number;
        // Plain joining, with no slash added or removed: the base address ends in one, so number
        // 16 gets two in a row.
        EXPECT_EQ(options->address, server.BaseUrl() + e.path) << e.number;
        EXPECT_EQ(options->method == HttpMethod::Post ? "POST" : "GET", std::string(e.method)) << e.number;
        layer.Send(*options, owner, nullptr, nullptr);
        Pump();
        const auto requests = server.Requests();
        // Stops the test before back() is called on an empty list, which would be undefined.
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().target, "/" + std::string(e.path)) << e.number;
        EXPECT_EQ(requests.back().method, e.method) << e.number;
    }
    EXPECT_EQ(server.Requests().size(), std::size(everyEndpoint));
}

// The built-in defaults are the file's values, so a client without the file
// still reaches the reference server.
TEST(EndpointDefaults, MatchTheEndpointFile) {
    ScopedLogCapture capture;
    // Given the built-in base address, so that whole addresses can be compared and any difference
    // lies in the paths.
    const EndpointConfig file = FromRepositoryFile(std::string(RequestsListCreate::defaultServerURL));
    const EndpointConfig builtIn = EndpointConfig::Defaults();
    EXPECT_EQ(builtIn.apiData.serverURL, "http://127.0.0.1:8787/");
    // Both sizes are asserted first, since the loop indexes the two lists together.
    ASSERT_EQ(builtIn.apiData.requests.size(), 10u);
    ASSERT_EQ(file.apiData.requests.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(file.apiData.requests[i].uri, builtIn.apiData.requests[i].uri) << i;
    for (const Endpoint& endpoint : EndpointTable::All()) {
        EXPECT_EQ(EndpointTable::Address(endpoint, file), EndpointTable::Address(endpoint, builtIn))
            << endpoint.number;
        EXPECT_EQ(EndpointTable::Address(endpoint, builtIn),
                  "http://127.0.0.1:8787/" + std::string(everyEndpoint[endpoint.number - 1].path))
            << endpoint.number;
    }
    // Without this check a setting missing from the file would go unnoticed: the built-in value
    // would fill it in and then match itself.
    EXPECT_TRUE(capture.Sink().Lines().empty());
}

// Every endpoint with its default options against a server that drops every
// attempt: only the three reads that may repeat reach it again (on the game
// clock), every other endpoint once; only the endpoints that log show their
// requests in the log.
class EndpointOptions : public RequestLayerFixture {};

TEST_F(EndpointOptions, RepeatsAndLoggingPerEndpoint) {
    const EndpointConfig endpoints = EndpointConfig::Defaults();
    const std::map<int, size_t> attempts = {{1, 4}, {9, 7}, {13, 5}};
    const std::set<int> logged = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 19};
    auto path = [](int number) { return "endpoint-" + std::to_string(number) + "-"; };
    std::vector<std::shared_ptr<int>> failures;
    for (const Endpoint& endpoint : EndpointTable::All()) {
        auto options = EndpointTable::Options(endpoint.number, endpoints);
        ASSERT_TRUE(options) << endpoint.number;
        options->address = server.BaseUrl() + path(endpoint.number);
        server.Script("/" + path(endpoint.number), {ScriptedServer::Drop()});
        auto failed = std::make_shared<int>(0);
        failures.push_back(failed);
        layer.Post<SyncData>(
            *options, owner, [](std::shared_ptr<SyncData>) {}, [failed](const RequestError&) { ++*failed; });
    }
    for (int frame = 0; frame < 60; ++frame) // 30 s: past the last repeat
        Step(0.5);
    size_t at = 0;
    for (const Endpoint& endpoint : EndpointTable::All()) {
        const auto many = attempts.find(endpoint.number);
        EXPECT_EQ(server.Count("/" + path(endpoint.number)), many == attempts.end() ? 1u : many->second)
            << endpoint.number;
        EXPECT_EQ(*failures[at++], 1)
            << endpoint.number << ": the failure comes once, after the last attempt";
        EXPECT_EQ(capture.Sink().Contains(path(endpoint.number)), logged.count(endpoint.number) == 1)
            << endpoint.number;
    }
}

TEST(EndpointConfigFile, FullAddressesAndPathsComeFromSettings) {
    ScopedLogCapture capture; // settings left out are logged as using their defaults
    Config config;
    // Four ways to set an address: a full one for number 1, a path under its own key for 6, one
    // under paths for 18, and a list position for 9. The rest are left out to show that they keep
    // their default path but follow the new base address.
    ASSERT_TRUE(config.AddText(R"(
[endpoints]
server_url = "https://game.test/api/"
validate_user = "https://auth.test/check"
login = "account/sign_in"
[endpoints.paths]
mine_pixel = "v2/mine"
[endpoints.requests.0]
uri = "full_map"
)",
                               "test", false));
    const EndpointConfig endpoints = EndpointConfig::FromConfig(config);
    // A value that is a full address is used as it stands, without the base.
    EXPECT_EQ(EndpointTable::Options(1, endpoints)->address, "https://auth.test/check");
    EXPECT_EQ(EndpointTable::Options(2, endpoints)->address, "https://game.test/api/invited_users");
    EXPECT_EQ(EndpointTable::Options(6, endpoints)->address, "https://game.test/api/account/sign_in");
    EXPECT_EQ(EndpointTable::Options(7, endpoints)->address, "https://game.test/api/register");
    EXPECT_EQ(EndpointTable::Options(9, endpoints)->address, "https://game.test/api/full_map");
    EXPECT_EQ(EndpointTable::Options(18, endpoints)->address, "https://game.test/api/v2/mine");
    EXPECT_EQ(EndpointTable::Options(17, endpoints)->address, "https://game.test/api/get_pixel");
}

// A request list that stops early addresses nothing past its end: the call
// sends nothing, and the fault is logged once however often it is made.
TEST(EndpointConfigFile, MissingListPositionSendsNothingAndLogsOnce) {
    ScopedLogCapture capture;
    Config config;
    // Position 8 is left out while 9 is given. Reading stops at the gap, so positions 0 to 7
    // remain and the entry at 9 is dropped too.
    ASSERT_TRUE(config.AddText(R"(
[endpoints.requests.0]
uri = "map"
[endpoints.requests.1]
uri = "map/create"
[endpoints.requests.2]
uri = "map/deactivate"
[endpoints.requests.3]
uri = "unused3"
[endpoints.requests.4]
uri = "unused4"
[endpoints.requests.5]
uri = "unused5"
[endpoints.requests.6]
uri = "maps"
[endpoints.requests.7]
uri = "sync"
[endpoints.requests.9]
uri = "player_id"
)",
                               "test", false));
    const EndpointConfig endpoints = EndpointConfig::FromConfig(config);
    EXPECT_EQ(endpoints.apiData.requests.size(), 8u);
    EXPECT_TRUE(capture.Sink().Contains("endpoints.requests.8 is missing"));
    // Drops the line about the gap, as the comparison at the end allows nothing but the two faults
    // from the calls.
    capture.Sink().Clear();

    // Number 13 uses position 7, the last one read; 14 and 15 need positions 8 and 9.
    EXPECT_TRUE(EndpointTable::Options(13, endpoints)) << "positions before the gap still work";
    for (int call = 0; call < 3; ++call) {
        EXPECT_FALSE(EndpointTable::Options(14, endpoints));
        EXPECT_FALSE(EndpointTable::Options(15, endpoints));
    }
    // Six failed calls leave two lines, one for each position rather than one for the whole list.
    EXPECT_EQ(
        capture.Sink().Lines(),
        (std::vector<std::string>{"Request list has no position 8 (8 entries); the request is not sent",
                                  "Request list has no position 9 (8 entries); the request is not sent"}));
}

} // namespace
} // namespace pixora
