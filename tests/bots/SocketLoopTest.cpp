#include "bots/SocketLoop.h"
#include "engine/Clock.h"
#include "engine/http/HttpMulti.h"
#include "engine/http/HttpTransport.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pixora::bots {
namespace {

HttpRequest Get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

// A transfer's limit ends it though its socket stays silent: the loop sleeps
// until libcurl's timer is due, a few rounds in all (a loop that polled every
// few milliseconds would take a hundred), and never waits for the answer
// that comes seconds later.
TEST(SocketLoop, ATransferLimitEndsItWithoutSocketActivity) {
    ScriptedServer server;
    auto slow = ScriptedServer::Json(200, "{}");
    slow.delayMs = 5000;
    server.Script("/slow", {slow});
    Clock clock;
    auto multi = std::make_shared<HttpMulti>();
    SocketLoop loop;
    loop.Watch(*multi);
    HttpSettings settings;
    settings.timeoutMs = 300;
    HttpTransport transport(clock, settings, multi);
    std::optional<HttpResponse> result;
    transport.Send(Get(server.BaseUrl() + "slow"), HttpTransport::Unowned(),
                   [&](HttpResponse& r) { result = std::move(r); });
    const double started = SocketLoop::Now();
    int rounds = 0;
    while (!result && SocketLoop::Now() - started < 10) {
        loop.Wait(10);
        ++rounds;
        transport.Poll();
    }
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->networkFailure);
    EXPECT_NE(result->error.find("Timeout"), std::string::npos) << result->error;
    EXPECT_LT(SocketLoop::Now() - started, 3.0);
    EXPECT_LT(rounds, 20);
}

// Many transports on one handle, each polled only when the finished hook
// names it: every one gets its own answer, and none is named twice for one
// transfer.
TEST(SocketLoop, ManyTransportsOnOneHandleGetTheirOwnAnswers) {
    ScriptedServer server;
    constexpr int count = 100;
    for (int i = 0; i < count; ++i)
        server.Script("/p" + std::to_string(i), {ScriptedServer::Json(200, std::to_string(i))});
    Clock clock;
    auto multi = std::make_shared<HttpMulti>(count);
    SocketLoop loop;
    loop.Watch(*multi);
    std::vector<std::unique_ptr<HttpTransport>> transports;
    std::vector<std::string> got(count);
    for (int i = 0; i < count; ++i) {
        transports.push_back(std::make_unique<HttpTransport>(clock, HttpSettings{}, multi));
        transports.back()->Send(Get(server.BaseUrl() + "p" + std::to_string(i)), HttpTransport::Unowned(),
                                [&got, i](HttpResponse& r) { got[static_cast<size_t>(i)] = r.body; });
    }
    std::vector<const void*> named;
    multi->OnFinished([&](const void* transport) { named.push_back(transport); });
    const double started = SocketLoop::Now();
    size_t answered = 0;
    while (answered < count && SocketLoop::Now() - started < 20) {
        loop.Wait(1);
        for (const void* t : named)
            for (auto& transport : transports)
                if (transport.get() == t)
                    transport->Poll();
        answered += named.size();
        named.clear();
    }
    EXPECT_EQ(answered, static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(got[static_cast<size_t>(i)], std::to_string(i));
        EXPECT_EQ(transports[static_cast<size_t>(i)]->Pending(), 0u);
    }
}

} // namespace
} // namespace pixora::bots
