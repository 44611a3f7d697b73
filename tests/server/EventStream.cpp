/*
 * Collects the server's live event stream of map 1 into one growing string, on a thread that
 * starts with the object. The receiver appends under the lock and wakes the waiters. Each wait
 * searches the text from its start, so events that arrived before the call count as well.
 */
#include "tests/server/EventStream.h"

#include <chrono>

namespace pixora::server::test {

EventStream::EventStream(int port, const std::string& token) : client("127.0.0.1", port) {
    client.set_read_timeout(30, 0);
    reading = std::thread([this, token] {
        client.Get("/map_events?map_id=1", {{"Authorization", "Bearer " + token}},
                   [this](const char* data, size_t size) {
                       std::lock_guard guard(lock);
                       text.append(data, size);
                       grew.notify_all();
                       return !closing.load();
                   });
    });
}

EventStream::~EventStream() {
    // The flag makes the receiver end the request at its next piece, and stop() breaks a read that
    // is waiting; join() comes last.
    closing = true;
    client.stop();
    reading.join();
}

std::string EventStream::WaitFor(const std::string& what, double seconds) {
    std::unique_lock guard(lock);
    const std::string wanted = "event: " + what;
    size_t at = std::string::npos;
    grew.wait_for(guard, std::chrono::duration<double>(seconds),
                  [&] { return (at = text.find(wanted)) != std::string::npos; });
    if (at == std::string::npos)
        return {};
    // The blank line before the match ends the previous event: with it at 40, the result starts at
    // 42.
    const size_t end = text.rfind("\n\n", at);
    const size_t begin = end == std::string::npos ? 0 : end + 2;
    return text.substr(begin, at + wanted.size() - begin);
}

size_t EventStream::CountLocked(const std::string& kind) const {
    const std::string wanted = "event: " + kind + "\n";
    size_t count = 0;
    for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
        ++count;
    return count;
}

bool EventStream::WaitForCount(const std::string& kind, size_t count, double seconds) {
    std::unique_lock guard(lock);
    return grew.wait_for(guard, std::chrono::duration<double>(seconds),
                         [&] { return CountLocked(kind) >= count; });
}

std::string EventStream::Text() {
    std::lock_guard guard(lock);
    return text;
}

} // namespace pixora::server::test
