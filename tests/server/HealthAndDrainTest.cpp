// Health and readiness, and the graceful drain of the real binary on SIGTERM:
// requests in flight are answered, new connections are refused, live-map
// streams end with a reconnect hint, and the exit is clean.
#include "tests/server/RawConnection.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/ServerProcess.h"

#include "server/http/EndpointTable.h"
#include "server/http/HealthRoutes.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

namespace pixora::server::test {
namespace {

using Health = ServerFixture;

TEST_F(Health, LiveAndReadyAnswerWithoutAToken) {
    const struct {
        const char* path;
        const char* body;
    } cases[] = {
        {HealthRoutes::healthPath, R"({"status":"ok"})"},
        {HealthRoutes::livePath, R"({"status":"ok"})"},
        {HealthRoutes::readyPath, R"({"status":"ready"})"},
    };
    for (const auto& c : cases) {
        Answer answer = Get(c.path);
        EXPECT_EQ(answer.status, 200) << c.path;
        EXPECT_EQ(answer.body, c.body) << c.path;
    }
}

TEST_F(Health, NotReadyOnceStopping) {
    api->Stop();
    // The request goes straight to the handler, as the readiness answer is wanted from a server
    // that has already stopped.
    ApiRequest req;
    req.method = "GET";
    req.path = HealthRoutes::readyPath;
    ApiResponse res;
    api->Handle(req, res);
    EXPECT_EQ(res.status, 503);
    EXPECT_EQ(res.body, R"({"status":"draining"})");
    // Without the reset, the 503 and the body of the first answer could carry over into the
    // second.
    res = {};
    req.path = HealthRoutes::livePath;
    api->Handle(req, res);
    EXPECT_EQ(res.status, 200) << "a draining server is still alive";
}

class Drain : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a tree without the binary does not
        // fail here.
        if (!ServerProcess::BinaryExists())
            GTEST_SKIP() << "no server binary at " << ServerProcess::Binary();
        // Real password hashes (about 90 ms each, four at a time) keep sign-ins
        // in flight long enough to stop the server under them.
        ASSERT_TRUE(server.AddUser("drainer", "password1", "drainer@example.com"));
        ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    }

    // Written out by hand for RawConnection. It does not ask for a close, so a "Connection: close"
    // in the answer is the server's own decision.
    std::string SignInRequest() const {
        const std::string body = R"({"credential":"drainer","password":"password1"})";
        return "POST " + endpoints.PathOf(Endpoint::Login) +
               " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    ServerProcess server;
    EndpointTable endpoints = EndpointTable::Defaults();
};

TEST_F(Drain, RequestsInFlightAreAnsweredAndNewConnectionsRefused) {
    // Twelve sign-ins, four at a time at about 90 ms each, make three rounds or roughly 270 ms of
    // work, so the signal arrives while sign-ins are still waiting.
    constexpr int inFlight = 12;
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < inFlight; ++i) {
        connections.push_back(std::make_unique<RawConnection>());
        ASSERT_TRUE(connections.back()->Open(server.Port()));
        ASSERT_TRUE(connections.back()->Send(SignInRequest()));
    }
    // An idle kept-alive connection, which the drain closes.
    RawConnection idle;
    ASSERT_TRUE(idle.Open(server.Port()));
    // At once: some connections may not even be accepted yet; they were
    // made, so their requests are answered too.
    ::kill(server.Pid(), SIGTERM);

    // kill() returns before the server has acted on the signal, so new connections may still
    // succeed for a moment. The loop tries up to 200 times with 5 ms between, about one second,
    // and stops at the first refusal.
    bool refused = false;
    for (int i = 0; i < 200 && !refused; ++i) {
        RawConnection late;
        refused = !late.Open(server.Port());
        if (!refused)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(refused) << "a new connection after SIGTERM is refused";
    // This connection has sent no request, so no answer is owed on it and the drain need not wait
    // for it.
    EXPECT_TRUE(idle.ClosedWithin(2000));

    int answered = 0;
    for (auto& connection : connections) {
        // The answers are read only now; those that came earlier have waited in the socket
        // buffers.
        const std::string answer = connection->ReadAnswer(10000);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 200);
        EXPECT_NE(answer.find("Connection: close"), std::string::npos)
            << "a draining server keeps no connection";
        answered += answer.starts_with("HTTP/1.1 200") ? 1 : 0;
    }
    EXPECT_EQ(answered, inFlight);
    EXPECT_EQ(server.Signal(SIGTERM), 0);
}

TEST_F(Drain, LiveMapStreamsEndWithAReconnectHint) {
    httplib::Client client("127.0.0.1", server.Port());
    auto signedIn = client.Post(endpoints.PathOf(Endpoint::Login),
                                R"({"credential":"drainer","password":"password1"})", "application/json");
    ASSERT_TRUE(signedIn && signedIn->status == 200);
    const std::string marker = R"("token":")";
    const size_t at = signedIn->body.find(marker);
    ASSERT_NE(at, std::string::npos) << signedIn->body;
    // The marker is 9 characters long, so the token starts 9 after the match; the next 64
    // characters are taken as the token.
    const std::string token = signedIn->body.substr(at + marker.size(), 64);

    RawConnection stream;
    ASSERT_TRUE(stream.Open(server.Port()));
    ASSERT_TRUE(stream.Send("GET " + endpoints.PathOf(Endpoint::MapEvents) +
                            "?map_id=1 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token + "\r\n\r\n"));
    const std::string head = stream.ReadAnswer();
    ASSERT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
    // Gives the server a moment to settle into streaming, so that the signal meets a live stream
    // and not its opening.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    ::kill(server.Pid(), SIGTERM);
    std::string rest;
    // Reads until a piece comes back empty. The pieces are joined before the search, as the hint
    // may be split between two reads.
    for (;;) {
        std::string more = stream.ReadSome(5000);
        if (more.empty())
            break;
        rest += more;
    }
    // The leading newline demands that the field starts a line of its own, and the closing blank
    // line shows that the last event was sent whole.
    EXPECT_NE(rest.find("\nretry: "), std::string::npos) << rest;
    EXPECT_TRUE(rest.ends_with("\n\n")) << rest;
    EXPECT_EQ(server.Signal(SIGTERM), 0);
}

} // namespace
} // namespace pixora::server::test
