/*
 * Runs a game server inside the test process and talks to it over HTTP. SetUp prepares the folder,
 * the settings and the database address, then normally calls Start, which builds store, game and
 * API server in that order, serves on a separate thread and creates one client. Stop takes these
 * down in reverse but leaves the folder and the database address, so Stop followed by Start is a
 * restart on the same data. Requests need a started server, and one that gets no answer comes back
 * as status 0.
 */
#include "tests/server/ServerFixture.h"

#include "engine/Log.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/ServerDebug.h"
#include "protocol/records/User.h"
#include "tests/support/PostgresCluster.h"

#include <random>

namespace pixora::server::test {

void ServerFixture::SetUp() {
    std::random_device seed;
    dir = std::filesystem::temp_directory_path() / ("pixora-server-test-" + std::to_string(seed()));
    std::filesystem::create_directories(dir);
    // Capturing begins before Start and ends after Stop, so the lines of starting and stopping are
    // caught too.
    logs = std::make_unique<ScopedLogCapture>();
    settings.accounts.fastHashing = true;
    http.host = "127.0.0.1";
    // With port 0 the system picks a free port; Start asks for the real one after Bind.
    http.port = 0;
    http.threads = 8;
    // Tests register players by the dozen from one address; the limit is
    // tested where it is set.
    http.registrations = {0, 600, 0};
    // The store is chosen here, where a skip ends the test: a skip inside a
    // Start() that a test body calls would only leave Start().
    databaseAddress = PostgresCluster::StoreForTest(dir / "server.db");
    if (databaseAddress.empty())
        GTEST_SKIP() << PostgresCluster::WhyNot();
    if (startInSetUp)
        Start();
}

void ServerFixture::TearDown() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    logs.reset();
}

void ServerFixture::Start() {
    if (IsSkipped())
        return; // a fixture's own SetUp may call this after the skip
    // The fixed seed gives the same sequence after each Start, a restart included.
    random = std::make_unique<SystemRandom>(42);
    store = std::make_unique<Store>(StoreOptions{databaseAddress});
    // The lambda reads the fixture's clock at each call, so a test's Advance shows in the running
    // game without a restart.
    game = std::make_unique<Game>(
        *store, settings, [this] { return clock.Now(); }, *random);
    game->maps.SeedIfEmpty();
    api = std::make_unique<ApiServer>(*game, endpoints, http);
    std::string error;
    // Binding comes before the thread starts, so the port is known and the socket open when the
    // client is made.
    ASSERT_TRUE(api->Bind(&error)) << error;
    serving = std::thread([this] { api->Run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", api->Port());
    client->set_connection_timeout(5, 0);
    client->set_read_timeout(10, 0);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
}

// May run before Start or a second time, as when a test stops the server and TearDown follows:
// empty pointers and a thread that is not joinable are passed over.
void ServerFixture::Stop() {
    client.reset();
    if (api)
        api->Stop();
    if (serving.joinable())
        serving.join();
    // Destroyed only after the serving thread has ended, and in reverse order of building, since
    // the API server was given the game and the game the store.
    api.reset();
    game.reset();
    store.reset();
}

Answer ServerFixture::Post(const std::string& path, const std::string& body, const std::string& token,
                           const std::string& idempotencyKey) {
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    if (!idempotencyKey.empty())
        headers.emplace("Idempotency-Key", idempotencyKey);
    auto result = client->Post(path.c_str(), headers, body, "application/json");
    if (!result)
        return {0, "transport error " + httplib::to_string(result.error())};
    return {result->status, result->body, result->headers};
}

Answer ServerFixture::Get(const std::string& path, const std::string& token) {
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    auto result = client->Get(path.c_str(), headers);
    if (!result)
        return {0, "transport error " + httplib::to_string(result.error())};
    return {result->status, result->body, result->headers};
}

TestPlayer ServerFixture::Register(const std::string& name, bool dev) {
    TestPlayer player;
    player.name = name;
    // A developer account is made directly in the game, past the HTTP route, whose request body
    // here carries no such flag. A failure is reported but still returns a player, with id 0 and
    // an empty token.
    if (dev) {
        auto made = game->accounts.Register(name, "password1", name + "@example.com", true);
        EXPECT_TRUE(made.Ok()) << (made.Ok() ? "" : made.Error().detail);
        if (made.Ok()) {
            player.id = made.Value().player.id;
            player.token = made.Value().token;
        }
        return player;
    }
    Answer answer =
        Post(PathOf(Endpoint::Register), R"({"username":")" + name + R"(","password":"password1","email":")" +
                                             name + R"(@example.com"})");
    EXPECT_EQ(answer.status, 200) << answer.body;
    User user;
    EXPECT_TRUE(RecordJson::Read(answer.body, user)) << answer.body;
    player.id = user.id;
    player.token = user.token;
    return player;
}

std::string ServerFixture::Detail(const Answer& answer) {
    ServerDebug debug;
    // Returns a marked text instead of failing, so the caller's comparison shows the body that
    // came.
    if (!RecordJson::Read(answer.body, debug))
        return "<not a ServerDebug body: " + answer.body + ">";
    return debug.detail;
}

} // namespace pixora::server::test
