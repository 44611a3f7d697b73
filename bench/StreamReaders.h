#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace pixora::bench {

// Many live event streams of map 1 held open at once, as the game client
// opens them (its Accept and Accept-Encoding headers, a bearer token each),
// read by a few epoll threads. Streams marked `watched` have their step
// events read as they come; the others are only drained, as fast as a
// client reads.
class StreamReaders {
public:
    // Called for a step event on a watched stream, on a reader thread, with
    // the event's player and row.
    using OnStep = std::function<void(int userId, int x)>;

    StreamReaders(int port, const std::string& path, const std::vector<std::string>& tokens, int count,
                  int threads, int watchEvery, OnStep onStep);
    ~StreamReaders();
    StreamReaders(const StreamReaders&) = delete;
    StreamReaders& operator=(const StreamReaders&) = delete;

    // Streams whose "200" header came, and streams the server ended.
    int Open() const { return open.load(); }
    int Ended() const { return ended.load(); }
    // Waits (bounded) until `count` streams are open.
    bool WaitOpen(int count, double seconds) const;
    int64_t Bytes() const { return bytes.load(); }

private:
    struct Stream {
        int fd = -1;
        bool watched = false;
        bool headerSeen = false;
        std::string in;
    };
    void Loop(int epoll);
    void Read(Stream& s);

    OnStep onStep;
    std::vector<Stream> streams;
    std::vector<int> epolls;
    std::vector<std::thread> loops;
    std::atomic<bool> stopping{false};
    std::atomic<int> open{0};
    std::atomic<int> ended{0};
    std::atomic<int64_t> bytes{0};
};

} // namespace pixora::bench
