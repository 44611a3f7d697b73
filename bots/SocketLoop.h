#pragma once

#include "bots/WakeQueue.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pixora {
class HttpMulti;
}

namespace pixora::bots {

// Waits on the sockets and timers of a set of libcurl multi handles at once
// (one epoll set), and moves on only the transfers that something happened
// to: a socket that can be read or written, or a timer libcurl asked for (a
// connection or transfer limit, a retry of its own). Nothing runs between
// events, so thousands of idle connections cost nothing. The handles are
// driven by libcurl's socket interface alone: their owner never calls
// HttpMulti::Perform. Finished transfers are noted on their handle (its
// finished hook runs). One thread uses a loop and its handles.
class SocketLoop {
public:
    SocketLoop();
    ~SocketLoop();
    SocketLoop(const SocketLoop&) = delete;
    SocketLoop& operator=(const SocketLoop&) = delete;

    // Drives `multi` from now on. The multi outlives the loop, which unhooks
    // itself from its handles when it goes.
    void Watch(HttpMulti& multi);

    // Waits up to maxSeconds (less when a timer is due sooner) for socket
    // activity, then acts on every ready socket and every timer that is due.
    void Wait(double maxSeconds);

    // The steady clock in seconds, as the loop's timers count.
    static double Now();

private:
    struct Watched {
        SocketLoop* loop = nullptr;
        HttpMulti* multi = nullptr;
        uint32_t index = 0;
        // When libcurl wants to be called with no socket activity.
        double deadline = WakeQueue::never;
        // Acted on since its finished transfers were last noted.
        bool acted = false;
    };
    static int OnSocket(void* easy, int socket, int what, void* user, void* socketData);
    static int OnTimer(void* multi, long timeoutMs, void* user);
    void Act(Watched& watched, int socket, int events);

    int epoll = -1;
    std::vector<std::unique_ptr<Watched>> watched;
    // The handles acted on in this Wait, whose finished transfers are noted at its end.
    std::vector<uint32_t> acted;
    // The handles' deadlines (a handle taken early finds its deadline later
    // and is queued again).
    WakeQueue timers;
};

} // namespace pixora::bots
