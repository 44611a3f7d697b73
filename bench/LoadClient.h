#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pixora::bench {

// What a load phase measured.
struct LoadResult {
    double seconds = 0;
    int64_t answers = 0;    // 200 answers
    int64_t failures = 0;   // other statuses and broken connections
    int64_t unanswered = 0; // still waiting 10 s after the end
    int64_t bodyBytes = 0;
    std::vector<double> latenciesUs;

    double Rate() const { return seconds > 0 ? static_cast<double>(answers) / seconds : 0; }
    double Percentile(double share) const;
};

// Many kept-alive HTTP/1.1 connections to one local port, driven by a few
// event loops (epoll), so that thousands of connections cost the load
// process little and the server is what gets measured. Answers are read to
// their Content-Length and not decoded: the bytes are what the wire
// carries.
class LoadClient {
public:
    LoadClient(int port, int connections, int threads);
    ~LoadClient();
    LoadClient(const LoadClient&) = delete;
    LoadClient& operator=(const LoadClient&) = delete;

    int Connected() const;

    // The n-th request of connection c.
    using RequestOf = std::function<const std::string&(int c, int64_t n)>;
    // Runs for `seconds`. With `period` 0 every connection sends its next
    // request as soon as its answer is in; otherwise each sends one every
    // `period` seconds, the connections' starts spread over the period.
    // Answers still under way at the end are waited for.
    LoadResult Run(const RequestOf& request, double seconds, double period = 0);

private:
    struct Connection;
    void Loop(int thread, const RequestOf& request, double seconds, double period, LoadResult& out);

    int threads;
    std::vector<Connection*> connections;
};

} // namespace pixora::bench
