#pragma once

#include "engine/Log.h"
#include "server/game/Game.h"
#include "server/http/ApiServer.h"
#include "server/store/Store.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace pixora::server::test {

// A game clock the test moves by hand.
class TestClock {
public:
    double Now() const { return now.load(); }
    void Advance(double seconds) { now.store(now.load() + seconds); }

private:
    std::atomic<double> now{1'700'000'000.0};
};

// An answer: status, body and headers.
struct Answer {
    int status = 0;
    std::string body;
    httplib::Headers headers;

    // The first value of a header, empty when there is none.
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// A player signed in through the API.
struct TestPlayer {
    int id = 0;
    std::string token;
    std::string name;
};

// A real server on 127.0.0.1 with a free port, a fresh database in a
// temporary folder and a hand-driven clock; requests go over real HTTP.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings the test may change before Start (SetUp starts with defaults
    // unless startInSetUp is cleared in the constructor).
    void Start();
    void Stop();

    Answer Post(const std::string& path, const std::string& body, const std::string& token = {},
                const std::string& idempotencyKey = {});
    Answer Get(const std::string& path, const std::string& token = {});
    // Registers "name" with password "password1" and e-mail name@example.com.
    TestPlayer Register(const std::string& name, bool dev = false);
    // The "detail" of a ServerDebug body.
    static std::string Detail(const Answer& answer);

    const std::string& PathOf(Endpoint endpoint) const { return endpoints.PathOf(endpoint); }
    int OpenMapId() const { return 1; } // the large open map made at first start

    GameSettings settings;
    HttpSettings http;
    EndpointTable endpoints = EndpointTable::Defaults();
    bool startInSetUp = true;
    TestClock clock;
    std::filesystem::path dir;
    // The database of this test (a file, or a PostgreSQL address), kept across a restart.
    std::string databaseAddress;
    std::unique_ptr<SystemRandom> random;
    std::unique_ptr<Store> store;
    std::unique_ptr<Game> game;
    std::unique_ptr<ApiServer> api;
    std::unique_ptr<httplib::Client> client;
    std::thread serving;
    std::unique_ptr<ScopedLogCapture> logs;
};

} // namespace pixora::server::test
