#include "engine/http/HttpTransport.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/http/HttpMulti.h"
#include "tests/engine/ScratchDirectory.h"
#include "tests/support/ScriptedServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace pixora {
namespace {

// Sends one request and polls (bounded, in real time) until it completes.
std::optional<HttpResponse> SendAndWait(HttpTransport& transport, HttpRequest request) {
    // Stays empty until the callback fills it, which is how the loop tells a finished request from
    // a pending one. If it is still empty at the deadline, the caller's ASSERT_TRUE stops the
    // test.
    std::optional<HttpResponse> result;
    transport.Send(std::move(request), HttpTransport::Unowned(),
                   [&](HttpResponse& r) { result = std::move(r); });
    // Measured on the steady clock because the Clock handed to the transport is not advanced in
    // these tests; a deadline on that one would not arrive.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!result && std::chrono::steady_clock::now() < deadline) {
        // The short wait keeps the loop from spinning, yet returns often enough for the deadline
        // to be checked.
        transport.WaitForActivity(20);
        transport.Poll();
    }
    return result;
}

// Sets the address and leaves the other fields at their defaults. Tests that need another method,
// headers or a body change them on the returned copy.
HttpRequest Get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

// Covers both halves of the exchange: the request must offer gzip, and the caller must receive the
// expanded text.
TEST(HttpTransport, GzipAnswersAreAcceptedAndDecoded) {
    // {"users_online":"12","map_data":"1|1|...|1"} compressed with gzip.
    static const char gzipped[] = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xab\x56\x2a\x2d\x4e\x2d\x2a\x8e"
                                  "\xcf\xcf\xcb\xc9\xcc\x4b\x55\xb2"
                                  "\x52\x32\x34\x52\xd2\x51\xca\x4d\x2c\x88\x4f\x49\x2c\x49\x04\xf1\x6b\xf0"
                                  "\x42\xa5\x5a\x00\x12\x49\x7e\xa7"
                                  "\x42\x00\x00\x00";
    ScriptedServer server;
    // The length is passed explicitly because the data contains zero bytes, the first at index 3,
    // where construction from a plain pointer would stop. One is subtracted because sizeof also
    // counts the literal's terminating zero.
    auto answer = ScriptedServer::Json(200, std::string(gzipped, sizeof gzipped - 1));
    answer.headers.emplace_back("Content-Encoding", "gzip");
    server.Script("/sync", {answer});

    Clock clock;
    HttpTransport transport(clock);
    auto response = SendAndWait(transport, Get(server.BaseUrl() + "sync"));
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->Success()) << response->error;
    EXPECT_EQ(response->body, R"({"users_online":"12","map_data":"1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1"})");
    EXPECT_NE(server.Requests().at(0).headers["accept-encoding"].find("gzip"), std::string::npos);
}

// A dropped body is neither decoded nor kept: a coded answer that would not
// decode succeeds with an empty body, and the request offered the same
// encodings as any other.
TEST(HttpTransport, ADroppedBodyIsNeitherDecodedNorKept) {
    ScriptedServer server;
    auto answer = ScriptedServer::Json(200, "not gzip at all");
    answer.headers.emplace_back("Content-Encoding", "gzip");
    server.Script("/sync", {answer});

    Clock clock;
    HttpTransport transport(clock);
    auto kept = SendAndWait(transport, Get(server.BaseUrl() + "sync"));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->networkFailure) << "the answer is decoded when kept";
    HttpRequest request = Get(server.BaseUrl() + "sync");
    request.dropBody = true;
    auto dropped = SendAndWait(transport, std::move(request));
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->Success()) << dropped->error;
    EXPECT_EQ(dropped->body, "");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].headers.at("accept-encoding"), requests[0].headers.at("accept-encoding"));
    EXPECT_NE(requests[1].headers.at("accept-encoding").find("zstd"), std::string::npos);
}

// An HTTP error status is still an answer: networkFailure stays false and the body is kept, while
// Success turns false.
TEST(HttpTransport, StatusLineAndBodyOfAnErrorAnswerAreKept) {
    ScriptedServer server;
    auto answer = ScriptedServer::Json(503, R"({"detail":"maintenance"})");
    server.Script("/maps", {answer});
    // 499 has no standard phrase, so the text sent by the server is the one that must show up in
    // StatusText.
    auto custom = ScriptedServer::Json(499, "");
    custom.reason = "Client Gone";
    server.Script("/odd", {custom});
    auto expired = ScriptedServer::Json(401, "");
    expired.reason = "Token Expired";
    server.Script("/validate", {expired});

    Clock clock;
    HttpTransport transport(clock);
    auto response = SendAndWait(transport, Get(server.BaseUrl() + "maps"));
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->networkFailure);
    EXPECT_FALSE(response->Success());
    EXPECT_EQ(response->StatusText(), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(response->body, R"({"detail":"maintenance"})");

    response = SendAndWait(transport, Get(server.BaseUrl() + "odd"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusText(), "HTTP/1.1 499 Client Gone");
    // A standard status reads with its standard phrase, whatever the server wrote.
    response = SendAndWait(transport, Get(server.BaseUrl() + "validate"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusText(), "HTTP/1.1 401 Unauthorized");
}

// A loopback HTTPS server with a throw-away certificate for 127.0.0.1 only.
class TlsServer {
public:
    // Returns false if a certificate cannot be made or loaded or no port can be bound, and the
    // test then skips. The order matters: the files must exist before the server loads them, and
    // the port must be known before Url is used.
    bool Start() {
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
            "-days 2 -subj /CN=pixora-test -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            Key() + "' -out '" + Certificate() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return false;
        // Built here and not as a plain member, because the constructor reads the two files the
        // command has just written.
        server.emplace(Certificate().c_str(), Key().c_str());
        if (!server->is_valid())
            return false;
        server->Get("/validate", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(R"({"id":1})", "application/json");
        });
        port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return false;
        // The thread captures this, so the object has to stay where it is until the destructor has
        // joined the thread.
        thread = std::thread([this] { server->listen_after_bind(); });
        return true;
    }
    // The thread is joinable only if Start reached its last step, so an object whose Start failed
    // is destroyed without a stop. Otherwise stop must come before join, since it is what makes
    // listen_after_bind return.
    ~TlsServer() {
        if (thread.joinable()) {
            server->stop();
            thread.join();
        }
    }
    std::string Certificate() const { return (dir / "cert.pem").string(); }
    std::string Key() const { return (dir / "key.pem").string(); }
    std::string Url(const std::string& host) const {
        return "https://" + host + ":" + std::to_string(port) + "/validate";
    }

private:
    // Declared first and therefore destroyed last, after the server that uses its files.
    ScratchDirectory dir;
    std::optional<httplib::SSLServer> server;
    int port = 0;
    std::thread thread;
};

TEST(HttpTransport, TlsPeersAreVerifiedAgainstTheConfiguredCaFile) {
    TlsServer server;
    if (!server.Start())
        GTEST_SKIP() << "no openssl command to make a test certificate";
    Clock clock;

    HttpTransport systemStore(clock);
    auto untrusted = SendAndWait(systemStore, Get(server.Url("127.0.0.1")));
    ASSERT_TRUE(untrusted);
    EXPECT_TRUE(untrusted->networkFailure) << "a certificate nobody vouches for is refused";
    // Looking for the word "certificate" tells a refused certificate from a connection that failed
    // for some other reason.
    EXPECT_NE(untrusted->error.find("certificate"), std::string::npos) << untrusted->error;

    HttpTransport trusting(clock, HttpSettings{server.Certificate(), 5000});
    auto trusted = SendAndWait(trusting, Get(server.Url("127.0.0.1")));
    ASSERT_TRUE(trusted);
    EXPECT_TRUE(trusted->Success()) << trusted->error;
    EXPECT_EQ(trusted->body, R"({"id":1})");

    // A trusted certificate for another name is refused as well.
    auto wrongName = SendAndWait(trusting, Get(server.Url("localhost")));
    ASSERT_TRUE(wrongName);
    EXPECT_TRUE(wrongName->networkFailure);
}

// A header with a line break would smuggle in a header of its own: the request
// goes out without it (a broken token then reads as signed out, not as a fault).
TEST(HttpTransport, HeadersWithLineBreaksAreLeftOut) {
    ScopedLogCapture capture;
    ScriptedServer server;
    server.Script("/validate", {ScriptedServer::Json(200, "{}")});
    Clock clock;
    HttpTransport transport(clock);
    HttpRequest request = Get(server.BaseUrl() + "validate");
    // Three cases in one request: a break in the value, a plain header, and a break in the name.
    // The middle one shows that dropping its neighbours leaves the rest of the request intact.
    request.headers = {
        {"Authorization", "Bearer abc\r\nX-Injected: 1"}, {"X-Fine", "ok"}, {"Bad\nName", "v"}};
    auto response = SendAndWait(transport, request);
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->Success());
    auto headers = server.Requests().at(0).headers;
    // Two separate checks: the header is dropped whole, not cut at the break, and its second half
    // does not arrive as a header of its own.
    EXPECT_EQ(headers.count("authorization"), 0u);
    EXPECT_EQ(headers.count("x-injected"), 0u);
    EXPECT_EQ(headers["x-fine"], "ok");
    // The break in the name is printed as "?", which keeps the entry on one line, and the value is
    // left out, so a token does not end up in the log.
    EXPECT_EQ(capture.Sink().Lines(),
              (std::vector<std::string>{
                  "HTTP: header \"Authorization\" holds a line break or a bad name; sent without it",
                  "HTTP: header \"Bad?Name\" holds a line break or a bad name; sent without it"}));
}

// A loopback listener whose accept queue is full drops further connection
// attempts, so only the connect limit ends them.
TEST(HttpTransport, ConnectTimeoutSettingEndsAnUnansweredConnect) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so bind picks a free one; getsockname below reads it back into the same
    // structure for the connects that follow.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // With a backlog of zero, this one connection, which is not accepted, is enough to fill the
    // queue.
    int filler = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    Clock clock;
    // The limit must run out well before the ten-second bound in SendAndWait, or no response would
    // be there to check.
    HttpTransport transport(clock, HttpSettings{"", 300});
    auto response = SendAndWait(
        transport, Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/validate"));
    // Closed before the assertions, because a failing ASSERT_TRUE leaves the test at once.
    close(filler);
    close(listener);
    ASSERT_TRUE(response) << "the connect limit did not apply";
    EXPECT_TRUE(response->networkFailure);
    // Leaves out the first letter so that "Timeout" and "timeout" both match.
    EXPECT_NE(response->error.find("imeout"), std::string::npos) << response->error;
}

// A server that closes kept-alive connections without answering: the request
// that meets a dead connection goes out once and fails, whether it is a POST
// or a GET and however many idle connections the pool holds. Counted on the
// server's side, where a resend would show.
TEST(HttpTransport, ARequestMeetingDeadKeptAliveConnectionsReachesTheWireOnce) {
    for (HttpMethod method : {HttpMethod::Post, HttpMethod::Get}) {
        ScriptedServer server;
        server.SetKeepAlive(true);
        ScriptedServer::Answer slow = ScriptedServer::Json(200, "{}");
        // The delay keeps the first connections busy while the other requests start, so none is
        // idle and free for reuse. Without it, fewer than six connections might be opened.
        slow.delayMs = 150;
        server.Script("/warm", {slow});
        server.Script("/mine_pixel", {ScriptedServer::Drop()});
        Clock clock;
        HttpTransport transport(clock);
        // Six answers at once leave six kept-alive connections in the pool.
        int answered = 0;
        for (int i = 0; i < 6; ++i)
            transport.Send(Get(server.BaseUrl() + "warm"), HttpTransport::Unowned(),
                           [&](HttpResponse& r) { answered += r.Success() ? 1 : 0; });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (answered < 6 && std::chrono::steady_clock::now() < deadline) {
            transport.WaitForActivity(20);
            transport.Poll();
        }
        ASSERT_EQ(answered, 6);
        // Makes sure the pool really holds six connections; with fewer, a resend over the
        // remaining idle ones would be tested less thoroughly.
        ASSERT_EQ(server.Connections(), 6u);

        HttpRequest mine = Get(server.BaseUrl() + "mine_pixel");
        mine.method = method;
        mine.body = R"({"x":1})";
        auto response = SendAndWait(transport, mine);
        ASSERT_TRUE(response);
        EXPECT_TRUE(response->networkFailure);
        EXPECT_EQ(server.Count("/mine_pixel"), 1u) << (method == HttpMethod::Post ? "POST" : "GET");
        // The pool still works for the next request.
        EXPECT_TRUE(SendAndWait(transport, Get(server.BaseUrl() + "warm"))->Success());
    }
}

// Transports on one multi handle each get their own answers, in the order
// they finished, once the multi is moved on; a transport that goes away
// with a request under way leaves nothing behind for the others.
TEST(HttpTransport, TransportsSharingAMultiHandleGetTheirOwnAnswers) {
    ScriptedServer server;
    server.Script("/a", {ScriptedServer::Json(200, R"({"who":"a"})")});
    server.Script("/b", {ScriptedServer::Json(200, R"({"who":"b"})")});
    server.Script("/c", {ScriptedServer::Json(200, R"({"who":"c"})")});
    Clock clock;
    auto multi = std::make_shared<HttpMulti>(8);
    HttpTransport first(clock, {}, multi);
    HttpTransport second(clock, {}, multi);
    std::vector<std::string> got;
    auto keep = [&](const char* who) {
        return [&got, who](HttpResponse& r) { got.push_back(std::string(who) + " " + r.body); };
    };
    first.Send(Get(server.BaseUrl() + "a"), HttpTransport::Unowned(), keep("first"));
    second.Send(Get(server.BaseUrl() + "b"), HttpTransport::Unowned(), keep("second"));
    {
        HttpTransport gone(clock, {}, multi);
        gone.Send(Get(server.BaseUrl() + "c"), HttpTransport::Unowned(), keep("gone"));
        first.Poll(); // without the multi moved on, nothing moves
        EXPECT_EQ(first.Pending(), 1u);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((first.Pending() > 0 || second.Pending() > 0) && std::chrono::steady_clock::now() < deadline) {
        first.WaitForActivity(20);
        multi->Perform();
        second.Poll();
        first.Poll();
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{R"(first {"who":"a"})", R"(second {"who":"b"})"}));
}

// A file address must complete as a network failure with no content, so that a URL cannot be used
// to read local files.
TEST(HttpTransport, OnlyWebSchemesAreFetched) {
    Clock clock;
    HttpTransport transport(clock);
    auto response = SendAndWait(transport, Get("file:///etc/passwd"));
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->networkFailure);
    EXPECT_TRUE(response->body.empty());
}

} // namespace
} // namespace pixora

namespace pixora {
namespace {

// A body read piece by piece takes a slice of each Poll and arrives whole, in
// order, though curl is held back between slices; an error status keeps its
// body in the response.
TEST(HttpTransport, PiecesOfABigBodyArriveInSlicesOfEachPoll) {
    std::string big;
    for (int i = 0; big.size() < (4u << 20); ++i)
        big += std::to_string(i) + ",";
    ScriptedServer server;
    server.Script("/big", {ScriptedServer::Json(200, big)});
    server.Script("/refused", {ScriptedServer::Json(409, R"({"detail":"no"})")});

    Clock clock;
    HttpTransport transport(clock);
    std::string pieces;
    int slices = 0;
    int pollsWithPieces = 0;
    bool gotPieceThisPoll = false;
    HttpRequest request = Get(server.BaseUrl() + "big");
    request.onPiece = [&](std::string_view piece) {
        pieces.append(piece);
        gotPieceThisPoll = true;
        // Slow enough that one slice cannot take the whole body.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++slices;
        return true;
    };
    request.pieceBudgetMs = 1.0;
    std::optional<HttpResponse> result;
    transport.Send(std::move(request), HttpTransport::Unowned(),
                   [&](HttpResponse& r) { result = std::move(r); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!result && std::chrono::steady_clock::now() < deadline) {
        gotPieceThisPoll = false;
        transport.WaitForActivity(20);
        transport.Poll();
        pollsWithPieces += gotPieceThisPoll ? 1 : 0;
    }
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Success()) << result->error;
    EXPECT_TRUE(result->body.empty()) << "the body went to the pieces";
    EXPECT_EQ(pieces, big);
    EXPECT_GT(pollsWithPieces, 3) << slices << " pieces";

    HttpRequest refused = Get(server.BaseUrl() + "refused");
    bool called = false;
    refused.onPiece = [&](std::string_view) { return called = true; };
    auto answer = SendAndWait(transport, std::move(refused));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 409);
    EXPECT_EQ(answer->body, R"({"detail":"no"})");
    EXPECT_FALSE(called);

    // A reader that wants no more ends the transfer.
    HttpRequest enough = Get(server.BaseUrl() + "big");
    int taken = 0;
    enough.onPiece = [&](std::string_view) { return ++taken < 2; };
    auto cut = SendAndWait(transport, std::move(enough));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->networkFailure);
    EXPECT_EQ(taken, 2);
}

} // namespace
} // namespace pixora
