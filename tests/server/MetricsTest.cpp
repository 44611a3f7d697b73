// The Prometheus text the server writes, its counters, and where /metrics
// is served.
#include "tests/server/PlayFixture.h"

#include "server/http/MetricsRoutes.h"
#include "server/http/MetricsText.h"
#include "server/http/RequestMetrics.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace pixora::server::test {
namespace {

// Checks the metrics at three levels: MetricsText alone for escaping and number formats,
// RequestMetrics alone for its counts and buckets, and a started server whose answer is searched
// for sample lines. In the server tests the players' requests come first and the metrics are read
// afterwards, since the text shows the counters as they stand when it is asked for. The last tests
// cover which listener serves the metrics, which depends on settings made before Start.
TEST(MetricsTextTest, EscapesLabelsAndWritesNumbersAsPrometheusReadsThem) {
    MetricsText out;
    out.Family("m_total", "counter", "a help\nwith a \\ backslash");
    out.Sample("m_total", {{"map", "a \"quoted\" \\ name\nsecond"}, {"status", "200"}}, 3);
    out.Sample("m_total", 0.25);
    out.Sample("m_total", 1e6);
    out.Sample("m_total", std::numeric_limits<double>::infinity());
    // In a help text the newline and the backslash are escaped; in a label value the double quote
    // is too. A million is written out in full rather than with an exponent, and infinity takes
    // the spelling +Inf.
    EXPECT_EQ(out.Take(), "# HELP m_total a help\\nwith a \\\\ backslash\n"
                          "# TYPE m_total counter\n"
                          "m_total{map=\"a \\\"quoted\\\" \\\\ name\\nsecond\",status=\"200\"} 3\n"
                          "m_total 0.25\n"
                          "m_total 1000000\n"
                          "m_total +Inf\n");
}

TEST(RequestMetricsTest, CountsFromManyThreadsAndKeepsBucketsCumulative) {
    RequestMetrics metrics({"/a", "/b"});
    std::vector<std::thread> threads;
    // The thread's number is captured by value, because the loop changes t while threads already
    // started are still running.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&metrics, t] {
            // Odd i go to /a and even i to a route not in the list, 500 each per thread. Four of
            // the eight threads report 200 and four 201, so each pair of route and status gets 4 x
            // 500 = 2000.
            for (int i = 0; i < 1000; ++i)
                metrics.Observe(i % 2 ? "/a" : "/nowhere", 200 + t % 2, 0.003);
        });
    // The counts are exact only once every thread has finished, so all are joined before the first
    // one is read.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(metrics.Count("/a", 200), 2000u);
    EXPECT_EQ(metrics.Count("/a", 201), 2000u);
    EXPECT_EQ(metrics.Count(RequestMetrics::otherRoute, 200), 2000u) << "an unknown route counts as other";
    // Sums over the routes: 2000 from /a and 2000 from the other route.
    EXPECT_EQ(metrics.CountOfStatus(201), 4000u);
    MetricsText out;
    metrics.Write(out);
    const std::string text = out.Take();
    // 3 ms falls in the 5 ms bucket and every one above it.
    EXPECT_NE(text.find(R"(_bucket{route="/a",status="200",le="0.0025"} 0)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(_bucket{route="/a",status="200",le="0.005"} 2000)"), std::string::npos);
    EXPECT_NE(text.find(R"(_bucket{route="/a",status="200",le="+Inf"} 2000)"), std::string::npos);
    EXPECT_NE(text.find(R"(_count{route="/a",status="200"} 2000)"), std::string::npos);
    EXPECT_EQ(text.find(R"(route="/b")"), std::string::npos) << "a route never asked has no samples";
}

TEST(RequestMetricsTest, StatusesBeyondTheSlotsShareOne) {
    RequestMetrics metrics({"/a"});
    for (int status = 200; status < 240; ++status)
        metrics.Observe("/a", status, 0.001);
    MetricsText out;
    metrics.Write(out);
    const std::string text = out.Take();
    // Forty different statuses are seen once each. Eleven keep a sample of their own, and the
    // remaining 29 are added up under "other", so none is lost from the total.
    EXPECT_NE(text.find(R"(pixora_http_requests_total{route="/a",status="other"} 29)"), std::string::npos)
        << text;
}

class Metrics : public PlayFixture {
protected:
    // The server must not start in SetUp, so that a test can still change the http settings; each
    // test calls Start itself.
    Metrics() { startInSetUp = false; }

    // The value of a sample line that starts with `prefix`, or -1.
    static double Value(const std::string& text, const std::string& prefix) {
        // The newline pins the prefix to the start of a line and the space to the end of the name
        // and labels, so the caller must give the full label set. The number begins after both of
        // them, hence the + 2 below, and stod stops at the line's end by itself.
        const size_t at = text.find("\n" + prefix + " ");
        if (at == std::string::npos)
            return -1;
        return std::stod(text.substr(at + prefix.size() + 2));
    }
};

TEST_F(Metrics, CountWhatPlayersDo) {
    Start();
    TestPlayer amy = Register("amy");
    EXPECT_EQ(Post(PathOf(Endpoint::Login), R"({"credential":"amy","password":"wrong-one"})").status, 401);
    auto soil = CellsWith(1, CellValue::Soil, 2);
    MineOk(amy, soil[0].first, soil[0].second);
    const std::string key = "same-key";
    // The same key is sent twice: both requests are answered with 200, but only the first starts a
    // mining.
    EXPECT_EQ(Mine(amy, soil[1].first, soil[1].second, 1, key).status, 200);
    EXPECT_EQ(Mine(amy, soil[1].first, soil[1].second, 1, key).status, 200);
    EXPECT_EQ(Get("/no/such/path").status, 404);

    Answer metrics = Get(MetricsRoutes::metricsPath);
    ASSERT_EQ(metrics.status, 200);
    EXPECT_EQ(metrics.Header("Content-Type"), MetricsText::contentType);
    const std::string& text = metrics.body;
    const std::string mine = PathOf(Endpoint::MinePixel);
    // Three requests reached the route: the one from MineOk and the two with the shared key. Only
    // two minings come of them, as the counters below show.
    EXPECT_EQ(Value(text, "pixora_http_requests_total{route=\"" + mine + "\",status=\"200\"}"), 3) << text;
    EXPECT_EQ(Value(text, "pixora_http_requests_total{route=\"other\",status=\"404\"}"), 1);
    EXPECT_EQ(Value(text, "pixora_sign_in_failures_total"), 1);
    EXPECT_EQ(Value(text, "pixora_idempotent_replays_total"), 1);
    EXPECT_EQ(Value(text, "pixora_minings_started_total"), 2) << "a replay starts no mining";
    EXPECT_EQ(Value(text, "pixora_map_minings_started_total{map_id=\"1\",map=\"Meadow\"}"), 2);
    // From here on the values depend on the server's inner work and on the process, so they get
    // lower bounds instead of exact numbers.
    EXPECT_GE(Value(text, "pixora_db_transactions_total"), 4);
    EXPECT_GE(Value(text, "pixora_open_connections"), 1);
    EXPECT_GT(Value(text, "process_resident_memory_bytes"), 1e6);
    EXPECT_GT(Value(text, "process_open_fds"), 3);
}

TEST_F(Metrics, TheShippedDashboardAndAlertsAskOnlyForMetricsTheServerWrites) {
    Start();
    Register("amy");
    const std::string served = Get(MetricsRoutes::metricsPath).body;
    for (const char* file :
         {"packaging/monitoring/pixora-dashboard.json", "packaging/monitoring/pixora-alerts.yml"}) {
        // The paths are relative, so the test has to run from the directory that holds packaging.
        std::ifstream in(file);
        ASSERT_TRUE(in) << file;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int asked = 0;
        auto word = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
        for (size_t at = 0; at < text.size(); ++at) {
            // A name counts only where a word begins: with a letter, digit or underscore just
            // before it, the match is the tail of a longer name.
            if ((at > 0 && word(text[at - 1])) ||
                !(text.compare(at, 7, "pixora_") == 0 || text.compare(at, 8, "process_") == 0))
                continue;
            size_t end = at;
            while (end < text.size() && word(text[end]))
                ++end;
            std::string family = text.substr(at, end - at);
            at = end;
            // Queries name a histogram's samples, while the TYPE line names the family without a
            // suffix. Only the request duration is cut this way, so another metric that happens to
            // end in _count keeps its full name.
            for (const char* suffix : {"_bucket", "_sum", "_count"})
                if (family.ends_with(suffix) && family.starts_with("pixora_http_request_duration"))
                    family.resize(family.size() - std::string_view(suffix).size());
            ++asked;
            // The space after the family makes the whole name match, so a longer metric with the
            // same beginning does not pass for it.
            EXPECT_NE(served.find("# TYPE " + family + " "), std::string::npos)
                << file << " asks for " << family;
        }
        // Without this, a file in which no name was recognised would pass with nothing checked.
        EXPECT_GT(asked, 0) << file;
    }
}

TEST_F(Metrics, NotServedOnAPublicAddressWithoutAListenerOfTheirOwn) {
    http.host = "0.0.0.0";
    Start();
    EXPECT_EQ(Get(MetricsRoutes::metricsPath).status, 404);
    EXPECT_EQ(api->MetricsAddress(), "");
}

TEST_F(Metrics, ServedOnTheirOwnListenerBesideTheHealthChecks) {
    http.host = "0.0.0.0";
    // Port 0 lets the system pick a free port, so the real one has to be read back from
    // MetricsAddress after Start.
    http.metricsPort = 0;
    Start();
    EXPECT_EQ(Get(MetricsRoutes::metricsPath).status, 404) << "not on the game's listener";
    const std::string address = api->MetricsAddress();
    // The last colon is the one before the port, even where the host part holds colons itself.
    const size_t colon = address.rfind(':');
    ASSERT_NE(colon, std::string::npos) << address;
    httplib::Client own("127.0.0.1", std::stoi(address.substr(colon + 1)));
    auto metrics = own.Get(MetricsRoutes::metricsPath);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    EXPECT_NE(metrics->body.find("# TYPE pixora_http_requests_total counter"), std::string::npos);
    auto ready = own.Get(HealthRoutes::readyPath);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->status, 200);
    // A request that gets no answer yields 0 here, so a failed connection is not mistaken for the
    // expected 404.
    EXPECT_EQ(own.Get(PathOf(Endpoint::Maps)) ? own.Get(PathOf(Endpoint::Maps))->status : 0, 404)
        << "no game route there";
}

} // namespace
} // namespace pixora::server::test
