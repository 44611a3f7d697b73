/*
 * Opens many HTTP event streams to a server on the loopback address and keeps reading them on a
 * few threads. The constructor connects and sends each request in turn, spreads the sockets over
 * the epoll sets, then starts one Loop per set. Loop hands each ready socket to Read, which counts
 * bytes, checks the response header and passes step events of watched streams to the callback.
 * Counters are atomic because other threads poll them, while a stream's own fields need no lock,
 * as one reader thread alone touches them until the destructor has joined it.
 */
#include "bench/StreamReaders.h"

#include "bench/LoadServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace pixora::bench {

StreamReaders::StreamReaders(int port, const std::string& path, const std::vector<std::string>& tokens,
                             int count, int threads, int watchEvery, OnStep onStep)
    : onStep(std::move(onStep)), streams(static_cast<size_t>(count)) {
    for (int t = 0; t < std::max(1, threads); ++t)
        epolls.push_back(epoll_create1(EPOLL_CLOEXEC));
    for (int i = 0; i < count; ++i) {
        Stream& s = streams[static_cast<size_t>(i)];
        // With watchEvery 10 and count 25, streams 0, 10 and 20 are watched; 0 or less watches
        // none.
        s.watched = watchEvery > 0 && i % watchEvery == 0;
        s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (s.fd < 0 || ::connect(s.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (s.fd >= 0)
                ::close(s.fd);
            s.fd = -1;
            continue;
        }
        const std::string& token = tokens[static_cast<size_t>(i) % tokens.size()];
        const std::string ask = "GET " + path +
                                "?map_id=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Accept: text/event-stream\r\nAccept-Encoding: " +
                                std::string(clientAccept) + "\r\nAuthorization: Bearer " + token + "\r\n\r\n";
        ::send(s.fd, ask.data(), ask.size(), MSG_NOSIGNAL);
        ::fcntl(s.fd, F_SETFL, ::fcntl(s.fd, F_GETFL) | O_NONBLOCK);
        epoll_event wanted{};
        wanted.events = EPOLLIN;
        // The epoll set keeps this raw pointer, so streams must never be resized after the
        // constructor sizes it.
        wanted.data.ptr = &s;
        epoll_ctl(epolls[static_cast<size_t>(i) % epolls.size()], EPOLL_CTL_ADD, s.fd, &wanted);
    }
    for (int epoll : epolls)
        loops.emplace_back([this, epoll] { Loop(epoll); });
}

StreamReaders::~StreamReaders() {
    // The 100 ms epoll timeout lets an idle loop notice the flag. Joining comes before closing, so
    // no reader still uses a descriptor.
    stopping = true;
    for (std::thread& loop : loops)
        loop.join();
    for (Stream& s : streams)
        if (s.fd >= 0)
            ::close(s.fd);
    for (int epoll : epolls)
        ::close(epoll);
}

bool StreamReaders::WaitOpen(int count, double seconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (open.load() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return open.load() >= count;
}

void StreamReaders::Loop(int epoll) {
    epoll_event ready[256];
    while (!stopping) {
        const int n = epoll_wait(epoll, ready, 256, 100);
        for (int i = 0; i < n; ++i)
            Read(*static_cast<Stream*>(ready[i].data.ptr));
    }
}

void StreamReaders::Read(Stream& s) {
    char buffer[65536];
    // Reads until the nonblocking socket has nothing left, then returns to serve the thread's
    // other streams.
    for (;;) {
        const ssize_t got = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            // Receive errors count here too, and open is not lowered, so a stream can be in both
            // counts.
            ++ended;
            ::close(s.fd);
            s.fd = -1;
            return;
        }
        if (got < 0)
            return;
        bytes += got;
        if (!s.headerSeen || s.watched)
            s.in.append(buffer, static_cast<size_t>(got));
        if (!s.headerSeen) {
            const size_t end = s.in.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            s.headerSeen = true;
            if (s.in.compare(0, 12, "HTTP/1.1 200") == 0)
                ++open;
            // Body bytes that came with the header stay in the buffer for the event scan.
            s.in.erase(0, end + 4);
        }
        if (!s.watched)
            continue;
        // Whole events only; the rest waits for its end.
        size_t from = 0;
        for (size_t end; (end = s.in.find("\n\n", from)) != std::string::npos; from = end + 2) {
            const std::string_view event(s.in.data() + from, end - from);
            if (event.find("event: step\n") == std::string_view::npos)
                continue;
            const size_t user = event.find("\"user_id\":");
            const size_t x = event.find("\"x\":");
            if (user != std::string_view::npos && x != std::string_view::npos)
                onStep(std::atoi(event.data() + user + 10), std::atoi(event.data() + x + 4));
        }
        // Drops the finished events: with "a\n\nb" from ends at 3 and "b" stays for the next
        // receive.
        s.in.erase(0, from);
    }
}

} // namespace pixora::bench
