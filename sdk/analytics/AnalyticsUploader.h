#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace pixora {

class Clock;
class HttpTransport;

// Sends recorded events in batches to the analytics address: a POST of
// {"events":[...]} once batchSize events wait or batchSeconds have passed
// since the last attempt, one batch in flight at a time. A batch the address
// does not take (no answer, an error status) stays queued for the next
// attempt. The queue is bounded: past maxQueued the oldest events are dropped,
// with one log line per drop spell. Requests carry no game-server header.
class AnalyticsUploader {
public:
    struct Settings {
        std::string url;
        size_t batchSize = 50;
        double batchSeconds = 30.0;
        size_t maxQueued = 2000;
    };

    AnalyticsUploader(const Clock& clock, HttpTransport* transport, Settings settings);

    bool Enabled() const { return transport && !settings.url.empty(); }
    // Queues one event's JSON object text.
    void Add(std::string eventJson);
    // Sends a batch when one is due.
    void Poll();

    size_t Queued() const { return queue.size(); }
    size_t Sent() const { return sent; }

private:
    void SendBatch();

    const Clock& clock;
    HttpTransport* transport;
    Settings settings;
    std::deque<std::string> queue;
    size_t inFlight = 0;
    size_t sent = 0;
    double lastAttempt = 0.0;
    bool dropping = false;
    // Answers that arrive after this uploader is gone are dropped.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

} // namespace pixora
