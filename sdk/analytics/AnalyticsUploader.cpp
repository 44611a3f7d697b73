/*
 * Holds event texts in a queue and posts them from its head in batches. Poll decides when,
 * SendBatch marks the head as in flight, and the answer either removes those entries or leaves
 * them for another attempt. While inFlight is not zero, no second batch starts and the head must
 * not change.
 */
#include "sdk/analytics/AnalyticsUploader.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/http/HttpTransport.h"

#include <algorithm>

namespace pixora {

AnalyticsUploader::AnalyticsUploader(const Clock& clock, HttpTransport* transport, Settings settings)
    : clock(clock), transport(transport), settings(std::move(settings)) {
    this->settings.batchSize = std::max<size_t>(1, this->settings.batchSize);
    // The queue must be able to hold a full batch, or the batchSize condition in Poll could not be
    // met.
    this->settings.maxQueued = std::max(this->settings.maxQueued, this->settings.batchSize);
    // Counting from construction makes a small first batch wait the full batchSeconds.
    lastAttempt = clock.UtcNow();
}

void AnalyticsUploader::Add(std::string eventJson) {
    if (!Enabled())
        return;
    // The batch in flight is the queue's head; it is never dropped under the sender.
    if (queue.size() >= settings.maxQueued && queue.size() > inFlight) {
        if (!dropping)
            Log::Warning("Analytics: " + std::to_string(queue.size()) +
                         " events wait to be sent; the oldest are dropped");
        dropping = true;
        // With 50 events in flight this drops queue[50], the oldest one not being sent. When the
        // whole queue is in flight nothing is dropped and it may exceed maxQueued.
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(inFlight));
    }
    queue.push_back(std::move(eventJson));
}

void AnalyticsUploader::Poll() {
    if (!Enabled() || inFlight > 0 || queue.empty())
        return;
    double now = clock.UtcNow();
    if (queue.size() >= settings.batchSize || now - lastAttempt >= settings.batchSeconds)
        SendBatch();
}

void AnalyticsUploader::SendBatch() {
    lastAttempt = clock.UtcNow();
    inFlight = std::min(queue.size(), settings.batchSize);
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = settings.url;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = "{\"events\":[";
    for (size_t i = 0; i < inFlight; ++i) {
        if (i > 0)
            request.body += ',';
        request.body += queue[i];
    }
    request.body += "]}";
    std::weak_ptr<int> owner = alive;
    transport->Send(std::move(request), owner, [this, owner](HttpResponse& response) {
        // Checked before any member is touched, because this may already be destroyed.
        if (owner.expired())
            return;
        // Add only appends or removes behind the head, so the first count entries are still the
        // ones that were sent.
        size_t count = inFlight;
        inFlight = 0;
        if (response.Success()) {
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
            sent += count;
            dropping = false;
            return;
        }
        Log::Warning("Analytics: a batch of " + std::to_string(count) + " events was not taken (" +
                     (response.networkFailure ? response.error : response.StatusText()) +
                     "); it is sent again later");
    });
}

} // namespace pixora
