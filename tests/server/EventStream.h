#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace pixora::server::test {

// A player's live event stream of map 1 on a server, read on a thread of
// its own until the object goes.
class EventStream {
public:
    EventStream(int port, const std::string& token);
    ~EventStream();
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // The first event whose text holds "event: " + what (a kind, or a kind
    // and the start of its data: "mine\ndata: {"), from its id line to the
    // end of the match; empty when none came in time.
    std::string WaitFor(const std::string& what, double seconds = 10);
    // Whether `count` events of the kind came in time.
    bool WaitForCount(const std::string& kind, size_t count, double seconds = 10);
    std::string Text();

private:
    size_t CountLocked(const std::string& kind) const;

    httplib::Client client;
    std::atomic<bool> closing{false};
    std::mutex lock;
    std::condition_variable grew;
    std::string text;
    std::thread reading;
};

} // namespace pixora::server::test
