/*
 * Opens a fixed set of loopback connections up front, then drives them from several threads, each
 * with its own epoll instance and its own share of the connections. A connection has at most one
 * request under way: sending marks it busy, and a whole answer or a broken socket clears the mark.
 * Each thread counts into its own result, and these are added up after the threads have joined, so
 * the loops need no locks. Connections outlive a run, so phases can follow one another on one
 * client but must not overlap.
 */
#include "bench/LoadClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pixora::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

// During a run a connection belongs to one loop thread. `fd` is -1 once connecting or an exchange
// has failed, and it is not reopened; `sent` carries on over later runs, so request numbers do not
// restart.
struct LoadClient::Connection {
    int fd = -1;
    int index = 0;
    int64_t sent = 0;
    bool busy = false;
    Clock::time_point startedAt;
    Clock::time_point nextAt;
    std::string in;
};

double LoadResult::Percentile(double share) const {
    if (latenciesUs.empty())
        return 0;
    std::vector<double> sorted = latenciesUs;
    // With 4 latencies a share of 0.5 picks index 2; a share of 1 would give 4 and is held to the
    // last index, 3.
    size_t at = std::min(sorted.size() - 1, static_cast<size_t>(share * static_cast<double>(sorted.size())));
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
    return sorted[at];
}

LoadClient::LoadClient(int port, int count, int threads) : threads(std::max(1, threads)) {
    for (int i = 0; i < count; ++i) {
        auto* c = new Connection;
        c->index = i;
        c->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        if (c->fd >= 0)
            ::setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The socket still blocks here, so the outcome is known at once; O_NONBLOCK follows only
        // after connecting. A failed connection keeps its slot with `fd` -1, so index and position
        // stay equal.
        if (c->fd >= 0 && ::connect(c->fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(c->fd);
            c->fd = -1;
        }
        if (c->fd >= 0)
            ::fcntl(c->fd, F_SETFL, ::fcntl(c->fd, F_GETFL) | O_NONBLOCK);
        connections.push_back(c);
    }
}

LoadClient::~LoadClient() {
    for (Connection* c : connections) {
        if (c->fd >= 0)
            ::close(c->fd);
        delete c;
    }
}

int LoadClient::Connected() const {
    return static_cast<int>(std::count_if(connections.begin(), connections.end(),
                                          [](const Connection* c) { return c->fd >= 0; }));
}

LoadResult LoadClient::Run(const RequestOf& request, double seconds, double period) {
    // Sized before the threads start, so the reference each loop gets to its slot stays valid.
    std::vector<LoadResult> parts(static_cast<size_t>(threads));
    std::vector<std::thread> loops;
    auto start = Clock::now();
    for (int t = 0; t < threads; ++t)
        loops.emplace_back([&, t] { Loop(t, request, seconds, period, parts[static_cast<size_t>(t)]); });
    for (std::thread& loop : loops)
        loop.join();
    LoadResult all;
    // Wall time up to the last join, so waiting for late answers counts too and lowers Rate().
    all.seconds = Seconds(start, Clock::now());
    for (LoadResult& part : parts) {
        all.answers += part.answers;
        all.failures += part.failures;
        all.unanswered += part.unanswered;
        all.bodyBytes += part.bodyBytes;
        all.latenciesUs.insert(all.latenciesUs.end(), part.latenciesUs.begin(), part.latenciesUs.end());
    }
    return all;
}

void LoadClient::Loop(int thread, const RequestOf& request, double seconds, double period, LoadResult& out) {
    int poller = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Connection*> mine;
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Deals the connections out by stride: with 2 threads and 5 connections, thread 0 takes 0, 2
    // and 4, thread 1 takes 1 and 3.
    for (size_t i = static_cast<size_t>(thread); i < connections.size(); i += static_cast<size_t>(threads)) {
        Connection* c = connections[i];
        if (c->fd < 0)
            continue;
        c->busy = false;
        c->in.clear();
        // Uses the index over all threads: with a period of 1 s and 4 connections, connection 1
        // starts at 0.25 s.
        double offset = period * static_cast<double>(c->index) / static_cast<double>(connections.size());
        c->nextAt =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(offset));
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = c;
        ::epoll_ctl(poller, EPOLL_CTL_ADD, c->fd, &event);
        mine.push_back(c);
    }
    auto send = [&](Connection* c) {
        // `request` is called from several threads at once, and the string it returns must stay
        // unchanged until the last byte is sent, as only a view of it is held.
        std::string_view bytes = request(c->index, c->sent++);
        c->startedAt = Clock::now();
        c->busy = true;
        while (!bytes.empty()) {
            ssize_t n = ::send(c->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n > 0) {
                bytes.remove_prefix(static_cast<size_t>(n));
            } else if (n < 0 && errno == EAGAIN) {
                // The socket's send buffer is full; the rest of the request is retried, which
                // holds up this thread's other connections meanwhile.
                std::this_thread::yield();
            } else {
                ++out.failures;
                ::epoll_ctl(poller, EPOLL_CTL_DEL, c->fd, nullptr);
                ::close(c->fd);
                c->fd = -1;
                c->busy = false;
                return;
            }
        }
    };
    // Takes one whole answer off the connection's input, if it is in.
    auto answered = [&](Connection* c) {
        size_t headerEnd = c->in.find("\r\n\r\n");
        if (headerEnd == std::string::npos)
            return false;
        std::string head = c->in.substr(0, headerEnd);
        for (char& ch : head)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        size_t at = head.find("content-length:");
        // The 15 skips "content-length:" itself. Without that header the body counts as empty.
        size_t length = at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 15, nullptr, 10);
        if (c->in.size() < headerEnd + 4 + length)
            return false;
        // The status follows the 9 characters of "HTTP/1.1 ".
        int status = std::atoi(c->in.c_str() + 9);
        c->in.erase(0, headerEnd + 4 + length);
        if (status == 200)
            ++out.answers;
        else
            ++out.failures;
        out.bodyBytes += static_cast<int64_t>(length);
        out.latenciesUs.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - c->startedAt).count());
        c->busy = false;
        return true;
    };

    // Primes the closed loop: after this first request, each answer triggers the next send.
    if (period == 0)
        for (Connection* c : mine)
            send(c);
    epoll_event events[256];
    char chunk[256 * 1024];
    auto drainUntil = end + std::chrono::seconds(10);
    for (;;) {
        auto now = Clock::now();
        bool sending = now < end;
        bool pending = std::any_of(mine.begin(), mine.end(), [](const Connection* c) { return c->busy; });
        // After the end the loop goes on only while answers are due, and for 10 s at most.
        if ((!sending && !pending) || now > drainUntil)
            break;
        int waitMs = 50;
        if (period > 0 && sending) {
            for (Connection* c : mine) {
                if (c->fd < 0 || c->busy)
                    continue;
                if (c->nextAt <= now) {
                    auto periodTicks =
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
                    // Slots missed while busy are dropped, not caught up: with a period of 1 s, a
                    // slot at 2.0 and now at 4.5, one request goes out and the next slot is 5.0.
                    while (c->nextAt <= now)
                        c->nextAt += periodTicks;
                    send(c);
                } else {
                    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(c->nextAt - now).count();
                    // Cutting to whole milliseconds wakes the loop early rather than late; under 1
                    // ms it polls without waiting.
                    waitMs = std::min<int>(waitMs, static_cast<int>(ms));
                }
            }
        }
        int n = ::epoll_wait(poller, events, 256, std::max(0, waitMs));
        for (int i = 0; i < n; ++i) {
            auto* c = static_cast<Connection*>(events[i].data.ptr);
            for (;;) {
                ssize_t got = ::recv(c->fd, chunk, sizeof chunk, 0);
                if (got > 0) {
                    c->in.append(chunk, static_cast<size_t>(got));
                    continue;
                }
                // EAGAIN only means that the input is drained. Anything else ends the connection,
                // which is a failure only if an answer was due.
                if (got == 0 || errno != EAGAIN) {
                    if (c->busy)
                        ++out.failures;
                    ::epoll_ctl(poller, EPOLL_CTL_DEL, c->fd, nullptr);
                    ::close(c->fd);
                    c->fd = -1;
                    c->busy = false;
                }
                break;
            }
            if (c->fd >= 0 && answered(c) && period == 0 && Clock::now() < end)
                send(c);
        }
    }
    for (Connection* c : mine)
        if (c->busy)
            ++out.unanswered;
    ::close(poller);
}

} // namespace pixora::bench
