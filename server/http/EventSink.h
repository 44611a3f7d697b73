#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pixora::server {

// The far end of one open event stream (a connection), fed from any thread.
// An event is one text shared by every stream of its map, never copied per
// stream.
class EventSink {
public:
    virtual ~EventSink() = default;
    // Queues an encoded event; a stream that cannot take it (its reader is
    // too slow) ends instead.
    virtual void Deliver(std::shared_ptr<const std::string> event) = 0;
    // Ends the stream (its token ended, or the server stops).
    virtual void End() = 0;
};

// What a stream route hands to its connection: once the connection has
// written the stream's header it calls `attach` with itself, which delivers
// what the client missed and then every new event; `detach` runs when the
// connection is gone.
struct StreamOpening {
    std::function<void(const std::shared_ptr<EventSink>&)> attach;
    std::function<void(const EventSink*)> detach;
};

} // namespace pixora::server
